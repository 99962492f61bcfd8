// The import from a PDF underlay: the page an attached PDF underlay shows, at its position,
// scale, rotation and normal, without the PDF layers it hides, optionally restricted to a
// sub-area drawn over it or to its own clip boundary; afterwards the underlay is kept,
// unloaded or detached, as the user chooses. The conversion is the import pipeline's.
#pragma once

#include <cstdint>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "db/vxdb_object.h"
#include "db/vxdb_underlay_file.h"
#include "db/vxdb_underlay_layer.h"
#include "ge/vxge_matrix.h"
#include "ge/vxge_point.h"
#include "pdf_import_pipeline.h"

// One run; lives on the stack of the import command.
class CPdfBindCommand {
public:
  explicit CPdfBindCommand(VxDbObjectId underlay) : underlay(underlay) {}
  virtual ~CPdfBindCommand() = default;

  // The whole run: sub-area, what becomes of the underlay, the import. True only when the
  // import created entities; a cancel sets cancelled (the underlay is then untouched).
  bool execute();
  // Asks whether the underlay is unloaded (Enter), kept or detached after the import. The
  // prompt status; a cancel sets cancelled.
  int promptUnderlayAction();
  // Reads the underlay and imports its page; unloads or detaches it when asked, whatever the
  // import did. eNoUnderlay without an underlay; the status of reading the underlay and its
  // definition otherwise (result tells what the import did).
  Vexo::ErrorStatus importFromUnderlay();
  // The reference's definition, placement, clip and hidden layers. eOk when the definition
  // could be read (loaded tells whether its sheet opened).
  Vexo::ErrorStatus readUnderlay();
  // The definition's file and page; the sheet's unit scales and origin when its sheet opens.
  Vexo::ErrorStatus readUnderlayDefinition(VxDbObjectId definition);
  // The reference's clip boundary in world coordinates as the sub-area, when it is clipped.
  void clipBoundaryFromUnderlay();
  // A sub-area drawn over a clipped underlay is limited to what the underlay shows: the part
  // inside both, as the boundary, or as parts when it falls apart in several. False when they
  // share nothing (nothing to import).
  bool limitSubAreaToClip();
  // Where the page lands: the reference's scale times the sheet's unit scales, the reference's
  // rotation and normal, and the sheet's origin carried by the reference to the insertion point.
  PdfImportPlacement placement() const;

  // ---- data model
  bool cancelled = false;
  VxDbObjectId underlay;
  std::vector<VxGePoint3d> subAreaBoundary;  // world coordinates, empty for the whole underlay
  // The pieces of a sub-area that the clip cuts apart (world coordinates): only what crosses
  // one of them is imported. Empty: the boundary alone decides.
  std::vector<std::vector<VxGePoint3d>> subAreaParts;
  std::vector<VxString> hiddenLayers;  // PDF layers the underlay shows as off
  bool contentHidden = false;          // the underlay hides the page's own content
  bool keep = false, unload = false, detach = false;
  bool loaded = false;  // the definition's sheet opened
  VxString path;
  double sheetUnitScaleX = 1.0, sheetUnitScaleY = 1.0;
  double sheetOriginX = 0.0, sheetOriginY = 0.0;
  uint32_t page = 1;
  VxGePoint3d position;
  VxGeScale3d scaleFactors;
  double rotation = 0.0;
  VxGeVector3d normal{0, 0, 1};
  bool clipped = false;
  std::vector<VxGePoint2d> clipBoundary;  // underlay coordinates
  VxGeMatrix3d transform;                 // underlay coordinates to world
  PdfImportResult result;                 // what the import did

private:
  // The hidden layers and whether the page's own content is hidden, from the sheet's layer list
  // and the states the reference keeps.
  void readHiddenLayers(const VxDbUnderlaySettings& settings);

  VxDbUnderlayItem* m_item = nullptr;  // the definition's sheet, kept by the drawing
  Vexo::ErrorStatus m_itemStatus = Vexo::eOk;
};

// Unloads the underlay's definition and marks every reference to it for redisplay, or with
// detach erases the references and the definition. The first failing open's status.
Vexo::ErrorStatus unloadOrDetachUnderlay(VxDbObjectId underlay, bool unload, bool detach);
// The PDF references (not erased) of a drawing that use the definition.
void collectDefinitionReferences(VxDbObjectId definition, std::vector<VxDbObjectId>& references);
// Marks every block reference to the block modified, so that its display is rebuilt.
void touchBlockReferences(VxDbObjectId block);
