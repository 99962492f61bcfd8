// The layer list a PDF underlay sheet offers, and the facts of its page the sheet keeps: the
// unique naming of its own layers among the document's, the two pseudo layers (the page's
// extras and the page's own content), and whether the page is mostly raster.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "pdf/pdf_interop.h"

// Makes the name unique among the names of the document's optional-content layers: the name
// itself when free, else "<name> 1", "<name> 2" ... the first that is free.
void makeUniqueLayerName(const VxPdf::PDFDoc& document, VxString& name);

// True when the boxes of the page's images (those the engine does not exclude) add up to at
// least 0.6 of the crop box's area. A page with an empty crop box is not mostly raster.
bool isMostlyRasterPage(VxPdf::PDFPage& page);

// One entry of the sheet's layer list.
struct PdfSheetLayerEntry {
  VxString name;
  bool on = false;
};

// The sheet's layer list: with page extras, first the extras pseudo layer, then (when the page
// has no layers of its own) the content pseudo layer; then the page's layers in engine order.
class PdfSheetLayerTable {
public:
  // The pseudo layers' names; the first is made unique among the document's layer names the
  // first time an entry is asked for.
  PdfSheetLayerTable(VxString extrasName, VxString contentName);

  // Reads the page's facts: whether it has extras and, then, whether the content layer is offered.
  void setPage(bool hasPageExtras, std::size_t pageLayerCount);
  bool hasPageExtras() const { return m_hasPageExtras; }
  bool contentLayerOffered() const { return m_contentLayerOffered; }

  std::uint32_t layerCount() const;
  // eOk with the entry; eIndexOutOfRange out of range; eSheetNotOpened when a page layer is asked for
  // and the document has no visibility object.
  Vexo::ErrorStatus layerAt(int index, const VxPdf::PDFDoc& document,
                            const std::vector<std::unique_ptr<VxPdf::PDFLayer>>& pageLayers,
                            PdfSheetLayerEntry& out);
  const VxString& extrasName() const { return m_extrasName; }

private:
  VxString m_extrasName;
  VxString m_contentName;
  bool m_extrasNameUnique = false;
  bool m_hasPageExtras = false;
  bool m_contentLayerOffered = false;
  std::size_t m_pageLayerCount = 0;
};
