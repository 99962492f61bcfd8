// A drawing holding every entity kind, table and dictionary the database offers, with
// known values, for the file tests.
#pragma once

#include "db/vxdb_database.h"

// Fills db (built with its default drawing) and returns it; every entity sits in model
// space except one line in paper space and the entities of block "Glyph 0041".
void buildSampleDrawing(VxDbDatabase& db, const std::string& imagePath);

// Gives a raster image a definition reactor as the import does: owned by the image, named by
// it and listed among its definition's persistent reactors. Returns the reactor's id.
VxDbObjectId attachImageReactor(VxDbObjectId imageId);
