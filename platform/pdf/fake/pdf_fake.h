// The scripted fake PDF engine: documents, pages and elements described by records that a test
// fills in, served through the same interface as the MuPDF engine, with a log of the calls that
// matter to code above the engine (opens, password tries, renders, walks).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/pdf_interop.h"

namespace Brenmoor::Quarnix::PDFInterop::Fake {

struct FakePathRecord {
  PDFPathStyle style;
  std::u16string layer;
  bool visible = true;
  std::optional<PDFRect> bounds;
  PDFMatrix matrix;
  std::vector<double> coordinates;
  std::vector<std::int32_t> operators;
  bool filled = false;
  bool evenOdd = false;
  std::vector<int> clips;  // indices into FakePageRecord::clipPaths, outermost first
};

struct FakeImageRecord {
  std::u16string layer;
  bool visible = true;
  std::optional<PDFRect> bounds;
  PDFMatrix matrix;
  bool excluded = false;
  PDFImagePixels pixels;  // width and height come from here
  std::vector<int> clips;
};

struct FakeTextRecord {
  std::u16string text;
  double quad[8] = {};
  PDFFontRecord font;
  bool invisible = false;
};

// One element of the walk, in page order: a path or an image.
struct FakeElement {
  int path = -1;   // index into paths, or -1
  int image = -1;  // index into images, or -1
};

struct FakePageRecord {
  PDFRect mediaBox{0, 0, 612, 792};
  PDFRect cropBox{0, 0, 612, 792};
  int rotation = 0;
  double userUnit = 1.0;
  std::vector<PDFMeasure> measures;
  std::vector<FakePathRecord> paths;
  std::vector<FakePathRecord> clipPaths;
  std::vector<FakeImageRecord> images;
  std::vector<FakeElement> order;  // empty: all paths, then all images
  std::vector<FakeTextRecord> texts;
  std::vector<int> layers;                 // document layer indices used by the page
  std::vector<std::u16string> extras;      // subtypes of the page's annotations
  std::uint32_t renderColor = 0xFF808080;  // what a render writes into every pixel
  int renderStatus = kRenderOk;
};

struct FakeDocumentRecord {
  std::vector<FakePageRecord> pages;
  std::vector<int> missingPages;         // 1-based numbers whose getPage answers null
  std::map<int, std::u16string> labels;  // 1-based page number -> label
  std::u16string creator, producer;
  std::vector<std::u16string> layerNames;
  std::vector<bool> layerDefaults;  // missing entries: on
  std::u16string userPassword;      // empty: readable without one
  std::u16string ownerPassword;     // empty: full permissions once readable
};

// What the fake saw; tests read it after the code under test ran.
struct FakeLog {
  int opens = 0;
  int initializes = 0;
  int terminates = 0;
  std::vector<std::u16string> triedPasswords;
  int renders = 0;
  int walks = 0;
  int textWalks = 0;
  PDFMatrix lastRenderMatrix;
  bool lastLeaveOutExtras = false;
  bool lastDisplayOrder = false;
  int insertedPages = 0;
  int removedPages = 0;
};

class FakePDFEngine : public PDFEngine {
public:
  // Makes path open as the given document (paths not added fail to open).
  void addDocument(const std::u16string& path, FakeDocumentRecord record);
  void setConnectedPaper(bool on) { m_connectedPaper = on; }
  void setDenyPasswordProtected(bool on) { m_deny = on; }
  FakeLog log() const;

  bool Initialize(const std::u16string& folder) override;
  void Terminate() override;
  std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path,
                                          const PdfSecurityCallback& callback) override;
  std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path,
                                          const std::u16string& password) override;
  bool isConnectedPaper() const override { return m_connectedPaper; }
  bool denyPWDProtectedPDF() const override { return m_deny; }
  std::string lastError() const override;

  // Used by the fake's objects.
  template <class F>
  void record(F&& f) {
    std::lock_guard<std::mutex> guard(m_mutex);
    f(m_log);
  }

private:
  mutable std::mutex m_mutex;
  std::map<std::u16string, std::shared_ptr<FakeDocumentRecord>> m_documents;
  FakeLog m_log;
  std::string m_lastError;
  bool m_connectedPaper = false;
  bool m_deny = false;
};

}  // namespace Brenmoor::Quarnix::PDFInterop::Fake
