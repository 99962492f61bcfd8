// MuPDF-backed pages of the engine: boxes, matrices, measures, layers, extras and rendering;
// the element and text walks are in mupdf_walk.cpp.
#pragma once

#include <memory>
#include <vector>

#include "pdf/mupdf_document.h"

namespace Brenmoor::Quarnix::PDFInterop::Mu {

class MuPage : public PDFPage {
public:
  MuPage(MuDocument& doc, std::shared_ptr<ThreadContext> ctx, pdf_page* page, int number);
  ~MuPage() override;
  MuPage(const MuPage&) = delete;
  MuPage& operator=(const MuPage&) = delete;

  bool processElements(const PdfElementCallbacks& callbacks, const PDFLayerVisibility* visibility) override;
  bool processTextContent(const PdfTextCallback& callback) override;
  void getPageMatrix(PDFMatrix& matrix, bool yDown) const override;
  void getCropBox(PDFRect& box) const override { box = m_crop; }
  void getMediaBox(PDFRect& box) const override { box = m_media; }
  int render(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix, bool displayOrder,
             bool printUsage, bool leaveOutExtras, const PDFLayerVisibility* visibility,
             const PdfAbortCallback& abort, const std::set<std::u16string>& hiddenLayerNames) override;
  int renderWithRows(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix, bool displayOrder,
                     bool printUsage, bool leaveOutExtras, const PDFLayerVisibility* visibility,
                     const PdfAbortCallback& abort, const PdfRowsCallback& rowsDone,
                     const std::set<std::u16string>& hiddenLayerNames) override;
  void getMeasures(std::vector<PDFMeasure>& measures) const override;
  double userUnit() const override { return m_userUnit; }
  int rotation() const override { return m_rotation; }
  std::pair<double, double> size() const override;
  void getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const override;
  int extrasCount() const override;
  std::unique_ptr<PDFExtra> getExtra(int index) const override;
  bool addExtra(const PDFExtra& extra) override;
  int pageNumber() const override { return m_number; }

  fz_context* ctx() const { return m_ctx->get(); }
  pdf_page* page() const { return m_page; }
  MuDocument& document() const { return m_doc; }

private:
  void readBoxes();
  // Layer states for a render or a walk: the visibility's, else the document's defaults.
  std::vector<bool> statesFor(const PDFLayerVisibility* visibility) const;
  // The page (and its extras unless left out) listed in MuPDF's page space under the given
  // layer states and usage, kept for the renders that follow with the same ones; null when
  // MuPDF fails or the cookie stopped the listing. With a draw device, the page is drawn into
  // it while it is listed, and the reading progress is called with show between objects.
  fz_display_list* displayList(const std::vector<bool>& states, bool leaveOutExtras, bool printUsage,
                               fz_device* draw = nullptr, void* show = nullptr, fz_cookie* cookie = nullptr);
  bool hasDisplayList(const std::vector<bool>& states, bool leaveOutExtras, bool printUsage) const;
  void dropDisplayList();

  MuDocument& m_doc;
  std::shared_ptr<ThreadContext> m_ctx;
  pdf_page* m_page;
  int m_number;
  PDFRect m_media;
  PDFRect m_crop;
  double m_userUnit = 1.0;
  int m_rotation = 0;
  std::vector<std::unique_ptr<MuExtra>> m_addedExtras;
  // The text runs the last whole element walk met, for the text walk that follows it.
  std::vector<std::unique_ptr<PDFText>> m_textRuns;
  bool m_textRunsKept = false;
  // The kept listing and what it was made with.
  fz_display_list* m_list = nullptr;
  std::vector<bool> m_listStates;
  bool m_listLeavesOutExtras = false;
  bool m_listPrintUsage = false;
};

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
