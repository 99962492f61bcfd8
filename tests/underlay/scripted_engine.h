// A scripted PDF engine for the underlay tests. Its pages render a checker pattern fixed in
// page space (dark 36-point squares over the paper already in the buffer), in four bands with
// the abort callback polled before each. A gate holds every band rendered on another thread
// than the test's (the render workers) until the test lets it pass, so a test decides how far
// each background render gets. Documents that are not added fail to open. Safe to use from
// render workers and the test thread at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pdf/pdf_interop.h"

namespace ScriptedPdf {

inline constexpr std::uint32_t kInk = 0xFF203040;  // the pattern's colour in display order
inline constexpr int kBands = 4;

struct PageSpec {
  VxPdf::PDFRect box{0, 0, 612, 792};  // media and crop box
  std::vector<std::u16string> layers;  // optional-content layers of the page (all on by default)
  int extras = 0;
};

struct RenderRecord {
  int width = 0, height = 0;
  VxPdf::PDFMatrix matrix;
  bool displayOrder = true;
  bool leaveOutExtras = false;
  int status = -1;  // -1 while running
};

// The checker colour of a page-space point: ink on dark squares, nothing (paper) elsewhere.
bool inkAt(double x, double y);

class Engine : public VxPdf::PDFEngine {
public:
  void addDocument(const std::u16string& path, std::vector<PageSpec> pages);

  // The gate: -1 lets every band pass; n >= 0 lets n more bands pass, then holds.
  void setBandPermits(int permits);
  void addBandPermits(int permits);
  // Renders started so far, in order (copies).
  std::vector<RenderRecord> renders() const;
  // Waits until at least n renders started / ended (false after the timeout).
  bool waitForRenders(std::size_t started, int timeoutMs = 10000) const;
  bool waitForEndedRenders(std::size_t ended, int timeoutMs = 10000) const;
  int opens() const { return m_opens.load(); }
  void reset();

  bool Initialize(const std::u16string&) override { return true; }
  void Terminate() override {}
  std::unique_ptr<VxPdf::PDFDoc> openPDFDocument(const std::u16string& path,
                                                 const VxPdf::PdfSecurityCallback& callback) override;
  std::unique_ptr<VxPdf::PDFDoc> openPDFDocument(const std::u16string& path,
                                                 const std::u16string& password) override;
  bool isConnectedPaper() const override { return false; }
  bool denyPWDProtectedPDF() const override { return false; }
  std::string lastError() const override { return "not scripted"; }

  // Used by the pages.
  int startRender(const RenderRecord& record);
  void endRender(int index, int status);
  // Waits for one band permit; false when the abort callback asked to stop meanwhile.
  bool passBand(const VxPdf::PdfAbortCallback& abort);

private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::map<std::u16string, std::shared_ptr<const std::vector<PageSpec>>> m_documents;
  std::vector<RenderRecord> m_renders;
  std::size_t m_ended = 0;
  int m_permits = -1;
  std::atomic<int> m_opens{0};
};

// The process's scripted engine, installed as the current engine on first use.
Engine& engine();

}  // namespace ScriptedPdf
