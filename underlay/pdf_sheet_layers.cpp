// The PDF underlay sheet's layer list, its unique layer names and the mostly-raster test.
#include "pdf_sheet_layers.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>

// Serves a sheet's layer list by index and judges whether a page is mostly images. The page facts
// go in through setPage, which fixes what layerCount returns and which indices layerAt accepts;
// pseudo layers take the first indices and the page's own layers follow. The naming function
// gathers the document's layer names into a set and tests numbered candidates against it; layerAt
// runs it on the extras name and keeps the result.
void makeUniqueLayerName(const VxPdf::PDFDoc& document, VxString& name) {
  std::vector<std::unique_ptr<VxPdf::PDFLayer>> layers;
  document.getLayers(layers);
  std::set<std::u16string> taken;
  for (const auto& layer : layers) {
    if (!layer) continue;
    std::u16string n;
    layer->getName(n);
    taken.insert(std::move(n));
  }
  VxString candidate = name;
  // At most one candidate per layer is taken, so the search ends within layers.size() + 1 tries.
  for (std::uint32_t i = 1; taken.count(candidate.str()) != 0; ++i)
    candidate = VxString::format(u"%s %u", name.c_str(), i);
  name = candidate;
}

bool isMostlyRasterPage(VxPdf::PDFPage& page) {
  VxPdf::PDFRect crop;
  page.getCropBox(crop);
  const double pageArea = std::abs(crop.width() * crop.height());
  // Without this test an empty page would pass below, since 0 >= 0.6 * 0; the negated form turns
  // away NaN too.
  if (!(pageArea > 0.0)) return false;
  double imageArea = 0.0;
  VxPdf::PdfElementCallbacks callbacks;
  callbacks.onImage = [&imageArea](VxPdf::PDFImage* image) {
    if (!image || image->isExcluded()) return true;
    if (const std::optional<VxPdf::PDFRect> box = image->bounds())
      imageArea += std::abs(box->width() * box->height());
    return true;
  };
  page.processElements(callbacks, nullptr);
  // Overlapping images each count in full. On a 600 x 800 page the threshold is 288000, so one 600
  // x 500 image (300000) is enough.
  return imageArea >= 0.6 * pageArea;
}

PdfSheetLayerTable::PdfSheetLayerTable(VxString extrasName, VxString contentName)
    : m_extrasName(std::move(extrasName)), m_contentName(std::move(contentName)) {}

void PdfSheetLayerTable::setPage(bool hasPageExtras, std::size_t pageLayerCount) {
  m_hasPageExtras = hasPageExtras;
  m_contentLayerOffered = hasPageExtras && pageLayerCount == 0;
  m_pageLayerCount = pageLayerCount;
}

std::uint32_t PdfSheetLayerTable::layerCount() const {
  return static_cast<std::uint32_t>(m_pageLayerCount) + (m_hasPageExtras ? 1u : 0u) +
         (m_contentLayerOffered ? 1u : 0u);
}

Vexo::ErrorStatus PdfSheetLayerTable::layerAt(int index, const VxPdf::PDFDoc& document,
                                              const std::vector<std::unique_ptr<VxPdf::PDFLayer>>& pageLayers,
                                              PdfSheetLayerEntry& out) {
  if (index < 0 || static_cast<std::uint32_t>(index) >= layerCount()) return Vexo::eIndexOutOfRange;
  if (m_hasPageExtras) {
    // The renaming runs once; setPage leaves the flag alone, so the name stays the same for later
    // pages.
    if (!m_extrasNameUnique) {
      makeUniqueLayerName(document, m_extrasName);
      m_extrasNameUnique = true;
    }
    if (index == 0) {
      out = {m_extrasName, true};
      return Vexo::eOk;
    }
    if (index == 1 && m_contentLayerOffered) {
      out = {m_contentName, true};
      return Vexo::eOk;
    }
    // When the content layer is offered, index 1 has already returned, so one shift is enough:
    // with extras and three page layers, index 3 becomes pageLayers[2].
    index -= 1;
  }
  if (static_cast<std::size_t>(index) >= pageLayers.size() || !pageLayers[static_cast<std::size_t>(index)])
    return Vexo::eIndexOutOfRange;
  // The visibility object is fetched anew for every query and released at once.
  std::unique_ptr<VxPdf::PDFLayerVisibility> visibility;
  document.getVisibility(visibility);
  if (!visibility) return Vexo::eSheetNotOpened;
  const VxPdf::PDFLayer& layer = *pageLayers[static_cast<std::size_t>(index)];
  std::u16string name;
  layer.getName(name);
  out = {VxString(std::move(name)), visibility->isVisible(layer)};
  return Vexo::eOk;
}
