// The converter's page walk: construction and destruction, the counting walk, the element walk
// with its progress meter and user break, the crop-box, sub-area and hidden-layer filters.
#include <algorithm>

#include "ed/vxed_output.h"
#include "ky_pdf_to_krt.h"
#include "pdf_import_messages.h"
#include "pdf_import_settings.h"
#include "rx/vxdb_host_services.h"

using namespace VxPdf;

// Drives the conversion of one PDF page. translateToKrt checks its input, counts the elements to
// scale the progress meter, settles the layer and area filters, then lets ProcessElements walk the
// page before the text is converted. Each path or image passes through beginElement, which numbers
// it, records its layer name and decides whether it is converted, skipped or ends the walk. The
// filters share the excluded layer names, the sub-area window and walkPage, so these must be in
// place before the walk starts. A user break is kept in m_cancelled, which also makes the final
// result false.
KyPdfToKrt::KyPdfToKrt(PDFDoc* doc, ImportOptions options, const VxRxResourceInstance& res)
    : document(doc), importMode(options.mode), importFilter(options.filter), resources(res), m_layers(res) {}

KyPdfToKrt::~KyPdfToKrt() = default;

VxDbDatabase* importWorkingDatabase() {
  return vxdbHostApplicationServices()->workingDatabase();
}

VxString KyPdfToKrt::loadText(unsigned id) const {
  VxString text;
  text.loadString(resources, id);
  return text;
}

// Two points are opposite corners of a window in any order: (8,1) and (2,5) give 2, 1, 8, 5 as
// left, bottom, right, top. With any other number of points the flag is false and the window's old
// values are not read.
void KyPdfToKrt::setSubAreaBoundary(const std::vector<VxGePoint3d>& points) {
  m_subAreaBoundary = points;
  hasSubAreaWindow = points.size() == 2;
  if (hasSubAreaWindow) {
    subAreaWindow[0] = std::min(points[0].x, points[1].x);
    subAreaWindow[1] = std::min(points[0].y, points[1].y);
    subAreaWindow[2] = std::max(points[0].x, points[1].x);
    subAreaWindow[3] = std::max(points[0].y, points[1].y);
  }
}

bool KyPdfToKrt::translateToKrt(int32_t pageNumber) {
  // A bit set in importFilter leaves that kind of content out, so the folder question is asked
  // only when images are wanted. Refusing it counts as a cancel, unlike a bad page number.
  if (!(importFilter & PdfImportFilter::kRasterImages) && !confirmImageFolder()) {
    m_cancelled = true;
    return false;
  }
  resolveLayerPrefix();
  if (!document) return false;
  const uint32_t count = document->pageCount();
  // Pages count from 1. The test for values below 1 comes first, so the cast to unsigned sees
  // positive numbers only.
  if (pageNumber < 1 || static_cast<uint32_t>(pageNumber) > count) return false;
  std::unique_ptr<PDFPage> page;
  document->getPage(page, pageNumber);
  if (!page) return false;

  m_usage.sourceApplication = VxString(document->creator());
  m_usage.pdfProducer = VxString(document->producer());
  m_usage.pageCount = count;
  m_usage.isBinding = fromUnderlay;
  m_usage.mode = importMode;
  m_usage.filter = importFilter;
  m_usage.layers = getPdfImportLayers();

  // The counting walk: paths plus images.
  int elements = 0;
  PdfElementCallbacks counting;
  counting.onPath = [&elements](PDFPath*) { return ++elements, true; };
  counting.onImage = [&elements](PDFImage*) { return ++elements, true; };
  counting.countOnly = true;
  page->processElements(counting, nullptr);

  const VxString label = VxString::format(loadText(kMsgProgressConverting).c_str(), elements);
  vxedSetStatusBarProgressMeter(label.c_str(), 1, elements);
  // 250 elements give a step of 2; 40 give 0, raised to 1 because stepProgress divides by it.
  m_progressStep = std::max(1, elements / 100);

  if (!fromUnderlay) excludeHiddenPdfLayers();
  const PDFMatrix walkTransform = pageTransform;

  PDFRect crop, media;
  page->getCropBox(crop);
  page->getMediaBox(media);
  // Must be computed before cropToSubArea, which fills m_subAreaBoundary and would make this false
  // even for equal boxes.
  m_cropIsMediaBox = m_subAreaBoundary.empty() && crop == media;
  m_usage.isCropped = !m_cropIsMediaBox;
  if (m_subAreaBoundary.empty()) cropToSubArea(page.get(), walkTransform);

  SavedMessageState saved;
  suppressMessages(saved);
  int pathCount = 0, imageCount = 0;
  ProcessElements(page.get(), pathCount, imageCount);
  // A dash chain is otherwise flushed when the clip stack changes, so one still open after the
  // last element has to be written here.
  if (!run.dashChain.empty()) flushDashChain();
  m_clip.moveClippedFillsToBottom();  // the fills cut at the last clip boundary go under the rest too
  if (imageCount != 0 && pathCount == 0) m_rasterOnly = true;
  restoreMessages(saved);

  if (!m_cancelled) {
    // All four corners are needed: under a rotation, two opposite corners need not give the
    // smallest and largest coordinates.
    const std::array<VxGePoint2d, 4> corners = transformRectCorners(media, pageTransform);
    double minX = corners[0].x, minY = corners[0].y, maxX = minX, maxY = minY;
    for (const VxGePoint2d& p : corners) {
      minX = std::min(minX, p.x), minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    m_pageExtents.addPoint(VxGePoint3d(minX, minY, 0));
    m_pageExtents.addPoint(VxGePoint3d(maxX, maxY, 0));
    const int32_t texts = ProcessTextContent(page.get());
    // Text found on the page overrules the raster-only verdict, which looked at paths and images
    // alone.
    if (texts > 0 && !m_cancelled) m_rasterOnly = false;
  }
  page.reset();
  return !m_cancelled;
}

bool KyPdfToKrt::ProcessElements(PDFPage* page, int& pathCount, int& imageCount) {
  // walkPage is a borrowed pointer, set only while the walk runs. It is cleared afterwards because
  // the caller destroys the page, and isElementOutside takes null as having no crop box to test.
  walkPage = page;
  elementCounter = 0;
  PdfElementCallbacks callbacks;
  callbacks.onPath = [this, &pathCount](PDFPath* path) { return processPathElement(path, pathCount); };
  callbacks.onImage = [this, &imageCount](PDFImage* image) { return processImageElement(image, imageCount); };
  const bool walked = page->processElements(callbacks, nullptr);
  walkPage = nullptr;
  return walked;
}

KyPdfToKrt::ElementStep KyPdfToKrt::beginElement(const std::u16string& layerName, bool visible,
                                                 const std::optional<PDFRect>& bounds) {
  // Skipped elements take a number too, so the numbers follow the page's painting order with gaps.
  ++paintSequence;
  currentLayerName = VxString(layerName);
  if (!stepProgress()) return ElementStep::kStop;
  // A file import leaves out what the document's own layer settings hide (the element knows,
  // whatever other layers share its layer's name); the underlay's choice goes by names.
  return isLayerImported(currentLayerName, visible) && !isElementOutside(bounds) ? ElementStep::kConvert
                                                                                 : ElementStep::kSkip;
}

bool KyPdfToKrt::processPathElement(PDFPath* path, int& pathCount) {
  const ElementStep step = beginElement(path->layerName(), path->isVisible(), path->bounds());
  // A skipped element returns true so that the walk goes on; only kStop returns false.
  if (step != ElementStep::kConvert) return step == ElementStep::kSkip;
  const std::vector<const PDFPath*>& clips = path->clipPaths();
  if (!m_clip.isCurrentStack(clips)) {
    // Pending dashes were drawn under the old clip stack, so they are flushed before the new one
    // is entered.
    if (!run.dashChain.empty()) flushDashChain();
    m_clip.enterClipStack(clips, [this](const PDFPath* clip) {
      // Clip outlines get a throwaway counter; otherwise they could raise pathCount, which decides
      // m_rasterOnly.
      int clipCount = 0;
      processPath(clip, clipCount);
    });
  }
  processPath(path, pathCount);
  return true;
}

bool KyPdfToKrt::processImageElement(PDFImage* image, int& imageCount) {
  const ElementStep step = beginElement(image->layerName(), image->isVisible(), image->bounds());
  if (step != ElementStep::kConvert) return step == ElementStep::kSkip;
  // Counted before the wanted test, so an image that is left out still counts towards
  // m_rasterOnly.
  ++imageCount;
  const bool wanted = !skipImages && !(importFilter & PdfImportFilter::kRasterImages) && !image->isExcluded();
  // The product is taken in 64 bits: 70000 by 70000 pixels is 4.9 billion, beyond 32 bits.
  if (wanted && static_cast<uint64_t>(image->pixelWidth()) * static_cast<uint64_t>(image->pixelHeight()) >
                    kMaxImagePixels) {
    ++m_imagesNotFitted;  // its pixels would not fit in memory: left out, and the command says so
  } else if (wanted) {
    VxString fullPath, fileName;
    if (saveImageFile(image, fullPath, fileName) == Vexo::eOk) createRasterImage(image, fullPath, fileName);
  }
  m_hadImages = true;
  return true;
}

bool KyPdfToKrt::stepProgress() {
  ++elementCounter;
  if (elementCounter % m_progressStep == 0) vxedSetStatusBarProgressMeterPos(elementCounter);
  // The user break is polled at every 100th element only, so a cancel set in between takes effect
  // at the next multiple of 100.
  if (elementCounter % 100 != 0) return true;
  if (vxedUsrBrk()) m_cancelled = true;
  return !m_cancelled;
}

// Goes by currentLayerName, which the caller must have set for this element. Visibility is passed
// as true, so only the excluded names can reject its layer.
bool KyPdfToKrt::acceptElement(const std::optional<PDFRect>& bounds) const {
  return !isElementOutside(bounds) && isLayerImported(currentLayerName, true);
}

bool KyPdfToKrt::isLayerImported(const VxString& name, bool visible) const {
  if (!fromUnderlay && !visible) return false;
  return std::find(m_excludedLayers.begin(), m_excludedLayers.end(), name) == m_excludedLayers.end();
}

bool KyPdfToKrt::isElementOutside(const std::optional<PDFRect>& bounds) const {
  // An element without bounds cannot be placed and is kept.
  if (!bounds) return false;
  if (hasSubAreaWindow) {
    const std::array<VxGePoint2d, 4> c = transformRectCorners(*bounds, pageTransform);
    double minX = c[0].x, minY = c[0].y, maxX = minX, maxY = minY;
    for (const VxGePoint2d& p : c) {
      minX = std::min(minX, p.x), minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    // Edges that touch count as inside: with a window ending at x = 10, an element from 10 to 12
    // is kept.
    return minX > subAreaWindow[2] || subAreaWindow[0] > maxX || minY > subAreaWindow[3] ||
           subAreaWindow[1] > maxY;
  }
  if (!walkPage) return false;
  PDFRect crop;
  walkPage->getCropBox(crop);
  // Both boxes are in the page's own coordinates here, so no transform is applied, unlike the
  // window test above.
  return !bounds->intersects(crop);
}

std::array<VxGePoint2d, 4> KyPdfToKrt::transformRectCorners(const PDFRect& r, const PDFMatrix& m) const {
  // The corners run around the rectangle, so cropToSubArea can use them in this order as a closed
  // outline.
  std::array<VxGePoint2d, 4> corners = {
      VxGePoint2d(r.getLeft(), r.getBottom()), VxGePoint2d(r.getRight(), r.getBottom()),
      VxGePoint2d(r.getRight(), r.getTop()), VxGePoint2d(r.getLeft(), r.getTop())};
  for (VxGePoint2d& p : corners) {
    m.Mult(p.x, p.y);
    const VxGePoint3d q = drawingTransform * VxGePoint3d(p.x, p.y, 0);
    p = VxGePoint2d(q.x, q.y);
  }
  return corners;
}

bool KyPdfToKrt::cropToSubArea(PDFPage* page, const PDFMatrix& matrix) {
  PDFRect crop, media;
  page->getCropBox(crop);
  page->getMediaBox(media);
  // Only a crop box larger than the media box on all four sides sets no boundary. Equal boxes fail
  // these strict tests and do set one.
  if (crop.getLeft() < media.getLeft() && crop.getBottom() < media.getBottom() &&
      media.getRight() < crop.getRight() && media.getTop() < crop.getTop())
    return false;
  std::vector<VxGePoint3d> points;
  for (const VxGePoint2d& p : transformRectCorners(crop, matrix)) points.emplace_back(p.x, p.y, 0.0);
  // Four points leave hasSubAreaWindow false, so elements are still tested against the crop box.
  setSubAreaBoundary(points);
  return true;
}

void KyPdfToKrt::excludeHiddenPdfLayers() {
  if (!document) return;
  std::vector<std::unique_ptr<PDFLayer>> layers;
  document->getLayers(layers);
  if (layers.empty()) return;
  std::unique_ptr<PDFLayerVisibility> visibility;
  document->getVisibility(visibility);
  if (!visibility) return;
  // A name is left out only when every layer of that name is hidden: content of a layer that
  // is on never goes because a hidden layer shares its name.
  std::vector<VxString> shown;
  // With "A" on, a second "A" off and "B" off, this pass collects "A" and the next excludes only
  // "B".
  for (const std::unique_ptr<PDFLayer>& layer : layers) {
    if (!layer || !visibility->isVisible(*layer)) continue;
    std::u16string name;
    layer->getName(name);
    shown.emplace_back(name);
  }
  for (const std::unique_ptr<PDFLayer>& layer : layers) {
    if (!layer || visibility->isVisible(*layer)) continue;
    std::u16string name;
    layer->getName(name);
    const VxString entry(name);
    // The second search keeps each name from being added twice, whether by two hidden layers or
    // because it was already listed.
    if (std::find(shown.begin(), shown.end(), entry) == shown.end() &&
        std::find(m_excludedLayers.begin(), m_excludedLayers.end(), entry) == m_excludedLayers.end())
      m_excludedLayers.push_back(entry);
  }
}
