// MuPDF-backed documents, layers, visibility and page extras of the engine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pdf/mupdf_context.h"
#include "pdf/pdf_interop.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace Brenmoor::Quarnix::PDFInterop::Mu {

// One optional-content group of a document, identified by its position in /OCProperties /OCGs.
struct LayerInfo {
  int objectNumber = 0;
  std::u16string name;
  bool defaultOn = true;  // its state in the document's default configuration
};

class MuDocument : public PDFDoc {
public:
  // Takes ownership of doc (an opened, readable document of ctx).
  MuDocument(std::shared_ptr<ThreadContext> ctx, pdf_document* doc, std::u16string path);
  ~MuDocument() override;

  std::uint32_t pageCount() const override;
  std::unique_ptr<PDFPage> insertPage(int pageNumber, const PDFRect& mediaBox) override;
  bool removePage(int pageNumber) override;
  void getPage(std::unique_ptr<PDFPage>& page, int pageNumber) override;
  void getPageLabel(std::optional<std::u16string>& label, int pageNumber) const override;
  std::u16string creator() const override;
  std::u16string producer() const override;
  std::u16string filePath() const override { return m_path; }
  void getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const override;
  void getVisibility(std::unique_ptr<PDFLayerVisibility>& visibility) const override;

  fz_context* ctx() const { return m_ctx->get(); }
  pdf_document* doc() const { return m_doc; }
  const std::vector<LayerInfo>& layerInfos() const { return m_layers; }
  // Index of the layer whose OCG has this object number, or -1.
  int layerIndexOf(int objectNumber) const;
  // Sets MuPDF's layer states: every layer on (walks), or from states (rendering).
  void applyLayerStates(const std::vector<bool>& states) const;
  std::vector<bool> defaultStates() const;

private:
  std::u16string infoString(const char* key) const;
  void readLayers();

  std::shared_ptr<ThreadContext> m_ctx;
  pdf_document* m_doc;
  std::u16string m_path;
  std::vector<LayerInfo> m_layers;
};

class MuLayer : public PDFLayer {
public:
  MuLayer(int index, std::u16string name) : m_index(index), m_name(std::move(name)) {}
  void getName(std::u16string& name) const override { name = m_name; }
  int index() const override { return m_index; }

private:
  int m_index;
  std::u16string m_name;
};

class MuVisibility : public PDFLayerVisibility {
public:
  explicit MuVisibility(std::vector<bool> states) : m_states(std::move(states)) {}
  bool isVisible(const PDFLayer& layer) const override;
  void setVisible(const PDFLayer& layer, bool visible) override;
  const std::vector<bool>& states() const { return m_states; }

private:
  std::vector<bool> m_states;
};

// An annotation of a page; keeps its page loaded while it lives.
class MuExtra : public PDFExtra {
public:
  MuExtra(fz_context* ctx, pdf_annot* annot);  // keeps annot and its page
  ~MuExtra() override;
  MuExtra(const MuExtra&) = delete;
  MuExtra& operator=(const MuExtra&) = delete;
  std::u16string subtype() const override;
  PDFRect rect() const override;
  pdf_annot* annot() const { return m_annot; }
  pdf_document* document() const;

private:
  fz_context* m_ctx;
  pdf_annot* m_annot;
  fz_page* m_page;
};

// Opens a document for the calling thread; see PDFEngine::openPDFDocument.
std::unique_ptr<PDFDoc> openDocument(const std::u16string& path, const PdfSecurityCallback& callback);

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
