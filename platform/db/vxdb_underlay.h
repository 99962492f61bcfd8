// Underlays in the drawing beyond PDF pages: TVQ sheet definitions and references (the same
// form as PDF's, under the project's own class names), the sheets behind definitions opened
// through the current TVQ host, and attaching a sheet to a drawing as the attach commands do.
#pragma once

#include <memory>

#include "db/vxdb_database.h"
#include "db/vxdb_entities.h"
#include "db/vxdb_underlay_file.h"

// A TVQ package sheet; lives in the named dictionary "VEXO_TVQDEFINITIONS".
class VxDbTvqDefinition : public VxDbUnderlayDefinition {
  VXDB_DECLARE_MEMBERS(VxDbTvqDefinition)
  VxDbTvqDefinition() = default;
  const char16_t* dictionaryKey() const override { return u"VEXO_TVQDEFINITIONS"; }
};

class VxDbTvqReference : public VxDbUnderlayReference {
  VXDB_DECLARE_MEMBERS(VxDbTvqReference)
  VxDbTvqReference() = default;
};

// The sheet a definition names, opened through the current TVQ host on first need and kept
// (by definition, file name and item name) until vxdbUnloadUnderlay or until the host
// changes. eNoUnderlay when there is no host; otherwise the host's or the file's status
// (the definition is marked loaded only when the sheet opened). password may be null.
Vexo::ErrorStatus vxdbUnderlayItemOf(VxDbUnderlayDefinition* definition, VxDbUnderlayItem*& item,
                                     const char16_t* password = nullptr);
// Gives a reference whose sheet extents are not known yet (one read from a file) the extents
// of its sheet, when the sheet opens. eOk when the reference has extents afterwards.
Vexo::ErrorStatus vxdbRefreshUnderlayExtents(VxDbObjectId reference);

// Forgets the sheets kept for a definition (all of them for a null id).
void vxdbUnloadUnderlay(VxDbObjectId definition);
// Forgets the sheets kept for the definitions of a drawing; the drawing calls it as it goes.
void vxdbForgetUnderlaySheetsOf(const VxDbDatabase* database);

// What attaching one sheet needs: which kind, the file and sheet, the placement.
struct VxDbUnderlayAttach {
  bool pdf = true;    // PDF page (VxDbPdfDefinition) or TVQ sheet (VxDbTvqDefinition)
  VxString path;      // the file
  VxString itemName;  // the page number or the sheet's name, as the file names its items
  VxGePoint3d position;
  double scale = 1;
  double rotation = 0;  // radians
};

// Adds a definition (reused when the drawing has one of the same kind, file and item) to its
// named dictionary and a reference to the current space, with the sheet's extents when it
// opens (the reference is made also when it does not: the file may come later). eOk and the
// new reference's id; eInvalidInput for an empty path or a scale that is zero or not finite.
Vexo::ErrorStatus vxdbAttachUnderlay(VxDbDatabase* db, const VxDbUnderlayAttach& attach,
                                     VxDbObjectId& reference);
