// Every opcode class of the toolkit: the headers that together define each row of the class
// table (zt_classes.h). Code that needs every class complete (the file's action callbacks, the
// object factory) includes this.
#pragma once

#include "n3r/core/zt_block_descriptors.h"
#include "n3r/core/zt_compression.h"
#include "n3r/core/zt_drawing_info.h"
#include "n3r/core/zt_header.h"
#include "n3r/core/zt_object_stream.h"
#include "n3r/core/zt_units.h"
#include "n3r/opcodes/zt_background.h"
#include "n3r/opcodes/zt_color.h"
#include "n3r/opcodes/zt_contour_set.h"
#include "n3r/opcodes/zt_ellipse.h"
#include "n3r/opcodes/zt_fill.h"
#include "n3r/opcodes/zt_fill_pattern.h"
#include "n3r/opcodes/zt_font.h"
#include "n3r/opcodes/zt_image.h"
#include "n3r/opcodes/zt_layer.h"
#include "n3r/opcodes/zt_line_pattern.h"
#include "n3r/opcodes/zt_line_style.h"
#include "n3r/opcodes/zt_polyline.h"
#include "n3r/opcodes/zt_pen_pattern.h"
#include "n3r/opcodes/zt_plot_options.h"
#include "n3r/opcodes/zt_polymarker.h"
#include "n3r/opcodes/zt_text_attributes.h"
#include "n3r/opcodes/zt_unbuilt.h"
#include "n3r/opcodes/zt_viewport.h"
