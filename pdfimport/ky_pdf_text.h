// KyPdfTextConverter: the text walk of the PDF import. Each visible text run of the page inside
// the crop box (or the sub-area window), on a PDF layer that is imported, becomes one multiline
// text in a "PDF <typeface>" text style, placed, sized, turned and coloured like the run, on the
// text layer.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "ky_pdf_layers.h"
#include "ky_pdf_result_lists.h"

class KyPdfTextConverter {
public:
  // Where the texts go: page space to import space and on to drawing space, the sub-area window
  // in drawing space (xmin, ymin, xmax, ymax; none: the crop box decides), and whether the runs
  // are only counted.
  // layerImported tells whether a text of the layer (its name, and whether the document's own
  // states show it) is imported, as the paths of that layer are; none: every text is.
  struct Placement {
    VxPdf::PDFMatrix pageTransform;
    VxGeMatrix3d drawingTransform;
    std::optional<std::array<double, 4>> window;
    bool countOnly = false;
    std::function<bool(const std::u16string& layer, bool visible)> layerImported;
  };

  // The texts go on the layers the layer rules give and into the results.
  KyPdfTextConverter(KyPdfLayers& layers, KyPdfResultLists& results) : m_layers(layers), m_results(results) {}
  KyPdfTextConverter(const KyPdfTextConverter&) = delete;
  KyPdfTextConverter& operator=(const KyPdfTextConverter&) = delete;

  // Walks the page's texts; the number of runs counted (visible, on an imported layer and in the
  // window). userBreak
  // is polled before every run and ends the walk when it answers true.
  int32_t ProcessTextContent(VxPdf::PDFPage* page, const Placement& placement, const VxString& layerName,
                             const std::function<bool()>& userBreak);

private:
  bool processTextElement(VxPdf::PDFText* text, int index);
  void createMText(const VxString& contents, const VxGePoint3d& location, double height, double rotation,
                   double boxLength, const VxString& typeface, const VxCmColor& color, bool bold,
                   bool italic);

  KyPdfLayers& m_layers;
  KyPdfResultLists& m_results;
  // The running walk.
  VxPdf::PDFPage* m_page = nullptr;
  const Placement* m_placement = nullptr;
  VxString m_layerName;
  std::function<bool()> m_userBreak;
  int32_t m_counted = 0;
};
