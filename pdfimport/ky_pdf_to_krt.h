// KyPdfToKrt: the converter of one PDF import. It walks one page of an open PDF document
// through the host's PDF engine and builds drawing entities with their layers, colours,
// lineweights and linetype: most in memory, appended to the current space in one pass at the
// end; fill hatches, 2D solids, hatches of clipped fills and raster images at once. The
// clean-up passes then work on the result lists. One converter serves one page of one import.
//
// Import space is PDF page space after pageTransform; drawing space is import space after
// drawingTransform. Every operation runs on the host's user-interface thread.
//
// The converter runs the walks and the passes; its collaborators keep their own state:
// KyPdfResultLists (ky_pdf_result_lists.h: entities in memory, result ids by kind, painting
// order), KyPdfLayers (ky_pdf_layers.h: layers, colours, lineweights, linetypes and the
// layer-colour map), KyPdfClipState (ky_pdf_clip_state.h: clip stack, boundary, cut fills),
// KyPdfTextConverter (ky_pdf_text.h: the text walk), and the triangle chain and fill graph
// (ky_pdf_solid_fill.h). The setup comes through setters before translateToKrt; what the walk
// found is read through getters.
//
// Files: ky_pdf_converter.cpp (page walk, filters, progress), ky_pdf_append.cpp (append, shared
// operations), ky_pdf_builders.cpp (curve, conic and fill builders, with finishEntity and
// fillOutline), ky_pdf_path_conversion.cpp (path operators, dash chains), ky_pdf_solid_fill.cpp
// (triangle chains and solid graphs), ky_pdf_clip_paths.cpp and ky_pdf_clipping_tool.cpp
// (clipping of the current path), ky_pdf_images.cpp (raster images); the clean-up passes in
// their own files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "db/vxdb_database.h"
#include "ky_pdf_clip_state.h"
#include "ky_pdf_layers.h"
#include "ky_pdf_result_lists.h"
#include "ky_pdf_solid_fill.h"
#include "pal/pal_resource.h"
#include "pdf/pdf_interop.h"
#include "pdf_import_settings.h"

// The state of the path runs and the dash chain (path conversion).
struct PathRunState {
  std::vector<VxGePoint2d> pointRun;
  std::vector<VxGePoint2d> dashChain;
  std::vector<VxGePoint2d> firstDash;
  std::vector<VxGePoint2d> secondDash;
  VxCmColor chainColor;
  int32_t chainLineWeight = 0;
  VxString chainLayerName;
  bool chainIsDashed = false;
  double longestDash = 0.0;
  bool runOpen = false;
  uint32_t chainSequence = 0;  // the painting number of the chain's first dash
};

// What the import reports in its usage event.
struct ImportUsageRecord {
  int32_t mode = 0, filter = 0, layers = 0;
  uint32_t pageCount = 0;
  bool isBinding = false, isCropped = false, hasClipping = false, hasNonrectClipping = false;
  VxString sourceApplication, pdfProducer;
};

// NOMUTT as suppressMessages found and changed it.
struct SavedMessageState {
  int32_t readValue = 0;
  int32_t writtenValue = 1;
  bool changed = false;
};

class KyPdfToKrt {
public:
  // {PDFIMPORTMODE, PDFIMPORTFILTER} as read by the caller.
  struct ImportOptions {
    int32_t mode = PdfImportMode::kDefault;
    int32_t filter = PdfImportFilter::kDefault;
  };

  // The document is not owned (the pipeline opens and closes it).
  KyPdfToKrt(VxPdf::PDFDoc* document, ImportOptions options, const VxRxResourceInstance& resources);
  KyPdfToKrt(const KyPdfToKrt&) = delete;
  KyPdfToKrt& operator=(const KyPdfToKrt&) = delete;
  // Deletes everything still owned, entities not yet in the database included.
  virtual ~KyPdfToKrt();

  // ---- the setup, given before translateToKrt
  // PDF page space to import space: the page matrix combined with the import scale.
  void setPageTransform(const VxPdf::PDFMatrix& transform) { pageTransform = transform; }
  // Import space to drawing space.
  void setDrawingTransform(const VxGeMatrix3d& transform) { drawingTransform = transform; }
  // Set when the drawing transform turns the page (the clip-rectangle test then allows any angle).
  void setRotated(bool on) { rotated = on; }
  // Where the block reference goes in block mode.
  void setBlockInsertionPoint(const VxGePoint3d& point) { blockInsertionPoint = point; }
  // The equal-point values of the two tolerances: the first join pass's and the other's.
  void setTolerances(double pointEqual, double joinEqual) {
    pointTol.setEqualPoint(pointEqual);
    joinTol.setEqualPoint(joinEqual);
  }
  // An import from an underlay: the underlay has chosen the layers (no hidden-layer filter).
  void setFromUnderlay(bool on) { fromUnderlay = on; }
  // PDF layer names whose elements are not imported.
  void setExcludedLayers(std::vector<VxString> names) { m_excludedLayers = std::move(names); }
  // The page's media box in drawing space, which the walk finds (for passes run without one).
  void setPageExtents(const VxDbExtents& extents) { m_pageExtents = extents; }

  // ---- what the walk found
  ImportOptions options() const { return {importMode, importFilter}; }
  // The user broke off, or refused the import at the image-folder question.
  bool cancelled() const { return m_cancelled; }
  bool hadImages() const { return m_hadImages; }
  // Images but no paths and no texts.
  bool rasterOnly() const { return m_rasterOnly; }
  // Raster images left out because their pixels would not fit in memory.
  int imagesNotFitted() const { return m_imagesNotFitted; }
  const ImportUsageRecord& usage() const { return m_usage; }
  // The part of the page to import in drawing space (empty for the whole page).
  const std::vector<VxGePoint3d>& subAreaBoundary() const { return m_subAreaBoundary; }
  // True when no sub-area was given and the crop box is the media box.
  bool cropIsMediaBox() const { return m_cropIsMediaBox; }
  const VxDbExtents& pageExtents() const { return m_pageExtents; }
  const std::vector<VxString>& excludedLayers() const { return m_excludedLayers; }
  // Elements between two moves of the progress meter.
  int32_t progressStep() const { return m_progressStep; }

  // ---- page walk (ky_pdf_converter.cpp)
  // Copies the sub-area (drawing space); two points also make the sub-area window.
  void setSubAreaBoundary(const std::vector<VxGePoint3d>& points);
  // Converts the page: false for no document, no such page, a refused image folder or a break.
  bool translateToKrt(int32_t pageNumber);
  // The element walk over the page: paths and images through processPathElement and
  // processImageElement; false when the walk was stopped.
  bool ProcessElements(VxPdf::PDFPage* page, int& pathCount, int& imageCount);
  bool processPathElement(VxPdf::PDFPath* path, int& pathCount);
  bool processImageElement(VxPdf::PDFImage* image, int& imageCount);
  // The start of each element of the walk: its painting number, its layer, the progress step and
  // the filters. kStop ends the walk (a user break), kSkip leaves the element out.
  enum class ElementStep { kStop, kSkip, kConvert };
  ElementStep beginElement(const std::u16string& layerName, bool visible,
                           const std::optional<VxPdf::PDFRect>& bounds);
  // Counts one element, moves the progress meter every progressStep elements and polls the user
  // break every 100; false once cancelled.
  bool stepProgress();
  // False for an element outside the sub-area window or the crop box, or on an excluded layer
  // (currentLayerName).
  bool acceptElement(const std::optional<VxPdf::PDFRect>& bounds) const;
  // True when what lies on the layer is imported: a file import leaves out what the document's
  // own layer states hide (visible false), and every import the excluded layer names.
  bool isLayerImported(const VxString& name, bool visible) const;
  bool isElementOutside(const std::optional<VxPdf::PDFRect>& bounds) const;
  // The corners (left, bottom), (right, bottom), (right, top), (left, top) mapped by the matrix
  // and then by drawingTransform.
  std::array<VxGePoint2d, 4> transformRectCorners(const VxPdf::PDFRect& rect,
                                                  const VxPdf::PDFMatrix& matrix) const;
  // Makes the crop box's corners the four-point sub-area; false (nothing changed) when the crop
  // box lies strictly outside the media box on all sides.
  bool cropToSubArea(VxPdf::PDFPage* page, const VxPdf::PDFMatrix& matrix);
  // Adds the names of the document's hidden layers to excludedLayers.
  void excludeHiddenPdfLayers();
  // A text of the resource module (empty when missing).
  VxString loadText(unsigned id) const;

  // ---- layers, colours and linetype (KyPdfLayers), for the element being converted
  KyPdfLayers& layers() { return m_layers; }
  const KyPdfLayers& layers() const { return m_layers; }
  void resolveLayerPrefix() { m_layers.resolveLayerPrefix(); }
  // Puts the entity on its target layer by PDFIMPORTLAYERS (the current layer in a clip path).
  void assignLayer(VxDbEntity* entity, const VxString& pdfLayerName) {
    m_layers.assignLayer(entity, pdfLayerName, isClipPath);
  }
  // Stroke colour, lineweight, layer and dash-array linetype of an entity from the current path.
  void applyColor(VxDbEntity* entity, const VxPdf::PDFPathStyle& style);
  // The lineweight of the current path's scaled line width.
  int32_t lineweightFromWidth(const VxPdf::PDFPathStyle& style) const {
    return KyPdfLayers::lineweightFromWidth(style, widthScale);
  }

  // ---- appending, result lists and shared operations (ky_pdf_append.cpp)
  // Appends createdEntities to the current space in one pass and files their ids. False when
  // the current space cannot be opened: nothing is appended, and the import has failed (the
  // entities are deleted with the converter). A user break keeps what was appended and sets
  // cancelled.
  bool appendToTargetSpace();
  // Files one appended entity: its layer's list, then one result list by its class.
  void recordResultId(const VxDbEntity* entity, VxDbObjectId id);
  // The result lists, purged of erased ids, in the plain or the block order.
  void collectResultIds(std::vector<VxDbObjectId>& ids, bool blockOrder) {
    m_results.collectResultIds(ids, blockOrder);
  }
  // The extents of the result entities; pageExtents when there are none.
  void resultExtents(VxDbExtents& extents);
  // Polls the user break; a break sets cancelled. Returns cancelled.
  bool pollUserBreak();
  void suppressMessages(SavedMessageState& saved);
  void restoreMessages(const SavedMessageState& saved);
  // The entities made so far and the ids of those in the database.
  KyPdfResultLists& results() { return m_results; }
  const KyPdfResultLists& results() const { return m_results; }
  // Removes the entity from pathEntities (its first entry).
  void forgetPathEntity(VxDbEntity* entity);

  // ---- curve, conic and fill builders (ky_pdf_builders.cpp)
  bool createConicEntity(const VxPdf::PDFPathStyle& style);
  // The four control points in import space; false when the cubic is no arc.
  bool createArcFromBezier(const std::array<VxGePoint2d, 4>& controlPoints, double tolerance,
                           const VxPdf::PDFPathStyle& style);
  void mergeArcs();
  void finishPendingArc(std::unique_ptr<VxDbArc> arc, bool merged);
  // Applies drawingTransform when asked and appends the entity to createdEntities.
  VxDbEntity* appendCreatedEntity(std::unique_ptr<VxDbEntity> entity, bool transform);
  int moveCurveToFillOutlines();
  int createFillEntities(std::vector<std::unique_ptr<VxDbPolyline>>& outlines,
                         const VxPdf::PDFPathStyle& style);
  // One SOLID hatch from outlines or, with outlines null, from the loop object; posted at once.
  // eInvalidInput when nothing was made.
  Vexo::ErrorStatus createSolidHatch(VxDbDatabase* db,
                                     const std::vector<std::unique_ptr<VxDbPolyline>>* outlines,
                                     VxDbObjectId loopObjectId, const VxCmColor& color,
                                     const VxString& layerName, double opacity, VxDbObjectId& hatchId);
  // Posts a result entity to the current space at once and files its id.
  Vexo::ErrorStatus postResult(VxDbDatabase* db, std::unique_ptr<VxDbEntity> entity, VxDbObjectId& id);
  // One 2D solid from 3 or 4 corners of the outline; posted at once. An opacity between 0 and 1
  // replaces the fills' default transparency, as for hatches.
  Vexo::ErrorStatus createSolid(VxDbDatabase* db, const VxDbPolyline* outline,
                                const std::vector<VxGePoint2d>& points, const VxCmColor& color,
                                VxDbObjectId& solidId, double opacity = 0.0);

  // ---- path conversion and dash chains
  void convertPathGeometry(const VxPdf::PDFPath* path);
  void startRun(double x, double y);
  void addRunPoint(double x, double y);
  void endSubpath(bool closed, const VxPdf::PDFPathStyle& style);
  bool dashContinues(const std::array<VxGePoint2d, 2>& a, const std::array<VxGePoint2d, 2>& b) const;
  void flushDashChain();
  void createPolyline(const std::vector<VxGePoint2d>& points);
  void createRunPolyline(const std::vector<VxGePoint2d>& points, bool closed,
                         const VxPdf::PDFPathStyle& style);
  void createWidePolyline(const std::vector<VxGePoint2d>& points, bool closed,
                          const VxPdf::PDFPathStyle& style, const std::vector<double>& widths);
  // The common end of an entity from a path: layer, colour, transform, createdEntities and
  // pathEntities.
  VxDbEntity* finishEntity(std::unique_ptr<VxDbEntity> entity, const VxPdf::PDFPathStyle& style,
                           bool transform);
  bool fillOutline(const VxDbPolyline* outline, const VxPdf::PDFPathStyle& style, VxDbObjectId& solidId,
                   VxDbObjectId& hatchId);

  // ---- clip paths and clipping of converted paths
  // Converts one path as a drawn path (counted) or as a clip path.
  void processPath(const VxPdf::PDFPath* path, int& pathCount);
  // Makes the current path's entities the clip boundary (they leave the result).
  void buildClipBoundary();
  // Keeps, drops or cuts the current path's entities at the clip boundary.
  void clipAndPostEntities();
  void postEntity(std::vector<std::unique_ptr<VxDbEntity>>& pieces);
  // The clip stack and boundary of the walk.
  KyPdfClipState& clipState() { return m_clip; }
  void moveClippedFillsToBottom() { m_clip.moveClippedFillsToBottom(); }

  // ---- solid-fill reconstruction
  int addFillTriangle(const VxPdf::PDFPathStyle& style);
  void trianglesToSolids(const KyPdfTriangleChain& chain, std::vector<std::unique_ptr<VxDbEntity>>& entities);

  // ---- text conversion (KyPdfTextConverter): the text walk after the element walk, on the text
  // layer; the number of text runs counted.
  int32_t ProcessTextContent(VxPdf::PDFPage* page);

  // ---- raster image extraction
  // The image-folder question at the start of a page: false when the user refused the import.
  bool confirmImageFolder();
  Vexo::ErrorStatus saveImageFile(const VxPdf::PDFImage* image, VxString& fullPath, VxString& fileName);
  void createRasterImage(const VxPdf::PDFImage* image, const VxString& fullPath, const VxString& fileName);
  Vexo::ErrorStatus createRasterImageEntity(VxDbObjectId definitionId, const VxGeMatrix3d& imageMatrix);

  // ---- clean-up passes
  Vexo::ErrorStatus clipToImportArea();
  Vexo::ErrorStatus selectImportArea(std::vector<VxDbObjectId>& selection);
  void eraseOutsideSelection(const std::vector<VxDbObjectId>& selection,
                             const std::vector<VxDbObjectId>& ids);
  void applyLayerColors();
  void eraseSolidFills();
  // Erases the layers this import created that hold none of its entities any more.
  void eraseEmptyCreatedLayers();
  Vexo::ErrorStatus mergeSolidFills(VxDbDatabase* db);
  Vexo::ErrorStatus mergeSolidGroup(const std::vector<VxDbObjectId>& solidIds, VxDbObjectId& hatchId);
  void joinPass();
  void joinPassTwoLists();
  void joinCurveChains(std::vector<VxDbObjectId>& primaryIds, const std::vector<VxDbObjectId>& curveIds,
                       int mode);
  void createBlockFromImport(VxDbDatabase* db);

  // The result ids still alive in painting order, which also becomes the current space's draw
  // order.
  void applyPaintOrder(std::vector<VxDbObjectId>& ordered) { m_results.applyPaintOrder(ordered); }

private:
  friend struct KyPdfToKrtProbe;  // the tests' view of the path state

  // ---- path conversion helpers (ky_pdf_path_conversion.cpp)
  // One pass over a path's operators, as a fill (filled) or as a stroke.
  void convertOperators(const VxPdf::PDFPath* path, const VxPdf::PDFMatrix& matrix, bool filled);
  // Keeps the last curve of a filled path as a fill outline.
  void moveFilledCurve();
  // The fills of one filled path from its outlines.
  void createPathFills(const VxPdf::PDFPathStyle& style, bool evenOdd);

  // ---- the setup
  VxPdf::PDFDoc* document = nullptr;
  int32_t importMode = PdfImportMode::kDefault, importFilter = PdfImportFilter::kDefault;
  VxRxResourceInstance resources;
  VxPdf::PDFMatrix pageTransform;
  VxGeMatrix3d drawingTransform;
  VxGePoint3d blockInsertionPoint;
  VxGeTol pointTol, joinTol;
  bool fromUnderlay = false, rotated = false;
  std::vector<VxString> m_excludedLayers;
  std::vector<VxGePoint3d> m_subAreaBoundary;
  bool hasSubAreaWindow = false;
  double subAreaWindow[4] = {0, 0, 0, 0};  // xmin, ymin, xmax, ymax (drawing space)

  // ---- what the walk found
  bool m_cancelled = false, m_hadImages = false, m_rasterOnly = false, skipImages = false;
  int m_imagesNotFitted = 0;
  bool m_cropIsMediaBox = false;
  VxDbExtents m_pageExtents;
  ImportUsageRecord m_usage;
  bool rasterModuleLoaded = false;

  // ---- the walk: the page of the running walk (null outside translateToKrt), the element
  // counter and progress step, the PDF layer of the element.
  VxPdf::PDFPage* walkPage = nullptr;
  int elementCounter = 0;
  int32_t m_progressStep = 1;
  VxString currentLayerName;

  // ---- the current path: its entities in memory and in the database, its arcs before the
  // merge, its fill outlines, the point run and dash chain, and what kind of path it is.
  std::vector<VxDbEntity*> pathEntities;
  std::vector<VxDbObjectId> pathEntityIds;
  std::vector<std::unique_ptr<VxDbArc>> pendingArcs;
  std::vector<std::unique_ptr<VxDbPolyline>> fillOutlines;
  PathRunState run;
  KyPdfTriangleChain triangleChain;
  double widthScale = 1.0;
  bool inPath = false, isClipPath = false, isFilledPath = false, fillHasConvertedCurves = false;

  // The page's painting order. Each element of the walk takes the next number; each result
  // entity, posted at once or appended at the end, the number of the element it came from
  // (texts, walked after the elements, come last; a merged fill takes its first solid's). The
  // drawing's draw order follows it once the passes have run (applyPaintOrder).
  uint32_t paintSequence = 0;
  std::optional<uint32_t> sequenceOverride;

  KyPdfResultLists m_results;
  KyPdfLayers m_layers;
  KyPdfClipState m_clip;
};

// ---- free helpers of the converter
// Repairs a symbol name the host refuses: refused characters become "$" (format units \U+XXXX
// and \M+XXXXX stay whole; a refused unit ends the scan). changed tells whether it changed.
void makeValidSymbolName(const VxString& in, VxString& out, bool& changed);
// The seven exact colours as colour indices (black 7, red 1, yellow 2, green 3, cyan 4, blue 5,
// magenta 6), every other colour (white included) as a true colour; bytes blue, green, red.
VxCmColor& rgbToCmColor(VxCmColor& color, const uint8_t bgr[3]);
// The entity's layer name.
void entityLayerName(const VxDbEntity* entity, VxString& name);
// Removes the ids of erased objects, keeping the order of the rest.
void purgeErasedIds(std::vector<VxDbObjectId>& ids);
// True when TILEMODE reads 0 and CVPORT reads 1 (paper space is the target).
bool isPaperSpaceCurrent();
// Moves the ids to the bottom of the draw order of the current space; silent on any failure.
void moveToBottomOfDrawOrder(VxDbDatabase* db, const std::vector<VxDbObjectId>& ids);
// Puts the ids, in the order given, on top of the draw order of the current space.
void setTopDrawOrder(VxDbDatabase* db, const std::vector<VxDbObjectId>& ids);
// Appends an entity to "*Paper_Space" or "*Model_Space" of the database as isPaperSpaceCurrent
// says; the entity is closed afterwards. On failure the entity stays the caller's.
Vexo::ErrorStatus postToCurrentSpace(VxDbDatabase* db, std::unique_ptr<VxDbEntity>& entity, VxDbObjectId& id);
// The page's fill opacity of a path (1 when it gives none).
double pageFillOpacity(const VxPdf::PDFPathStyle& style);
// Joins polylines end to end, each piece in either direction, into one closed loop (tolerance
// 1e-6).
bool chainPolylinesToLoop(const std::vector<std::unique_ptr<VxDbPolyline>>& polylines,
                          std::vector<VxGePoint2d>& points, std::vector<double>& bulges);
// Text conversion helpers. mtextContents: a run's characters as multiline text contents
// (ligatures spelled out, backslashes and braces escaped).
std::u16string mtextContents(const std::u16string& text);
void parsePdfFontStyle(const VxString& fontName, VxString& family, bool& bold, bool& italic);
bool stripStyleSuffix(VxString& name, const VxString& suffix);
VxString findInstalledFontFamily(const VxString& family);
Vexo::ErrorStatus setTextStyleFont(VxDbTextStyleTableRecord* record, const VxString& typeface, bool bold,
                                   bool italic, int charset, int pitch, int family);
// Raster image helpers.
VxString getPdfImportImagePath();
VxString resolveImageBaseFolder(const VxString& pdfFolder, const VxString& imagePath);
VxString ensurePdfImagesFolder(const VxString& pngPath);
Vexo::ErrorStatus createRasterImageDefinition(const VxString& fullPath, const VxString& keyName,
                                              VxDbObjectId& definitionId);
// The working database of the host (null when there is none).
VxDbDatabase* importWorkingDatabase();
