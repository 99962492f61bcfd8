// The PDF underlay sheet, as the frame's page listing and file use it.
#pragma once

#include "vexo_pdf_sheet.h"
