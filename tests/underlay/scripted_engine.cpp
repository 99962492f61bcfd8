// The scripted PDF engine of the underlay tests.
#include "scripted_engine.h"

#include <chrono>
#include <cmath>

#include "pal/pal_thread.h"

namespace ScriptedPdf {

namespace {

// Serves documents made up from page lists held in memory, paints their pages row by row and
// records what was rendered. An opened Doc shares the page list it was opened with and makes a
// Page on request; both keep a reference to the Engine, which must outlive them. A render with
// usable arguments reports its start, asks the gate before a band and reports its end with a
// status. One mutex guards the documents, records, end count and permits, and one condition
// variable wakes both waiting tests and held render threads.
class Layer : public VxPdf::PDFLayer {
public:
  Layer(std::u16string name, int index) : m_name(std::move(name)), m_index(index) {}
  void getName(std::u16string& name) const override { name = m_name; }
  int index() const override { return m_index; }

private:
  std::u16string m_name;
  int m_index;
};

class Visibility : public VxPdf::PDFLayerVisibility {
public:
  bool isVisible(const VxPdf::PDFLayer& layer) const override {
    auto it = m_states.find(layer.index());
    // A layer that was never set counts as visible. States are keyed by index, so a Layer object
    // from a later getLayers call finds the same state.
    return it == m_states.end() || it->second;
  }
  void setVisible(const VxPdf::PDFLayer& layer, bool visible) override { m_states[layer.index()] = visible; }

private:
  std::map<int, bool> m_states;
};

class Extra : public VxPdf::PDFExtra {
public:
  std::u16string subtype() const override { return u"Square"; }
  VxPdf::PDFRect rect() const override { return {0, 0, 10, 10}; }
};

class Page : public VxPdf::PDFPage {
public:
  Page(Engine& engine, PageSpec spec, int number)
      : m_engine(engine), m_spec(std::move(spec)), m_number(number) {}

  bool processElements(const VxPdf::PdfElementCallbacks&, const VxPdf::PDFLayerVisibility*) override {
    return true;
  }
  bool processTextContent(const VxPdf::PdfTextCallback&) override { return true; }
  void getPageMatrix(VxPdf::PDFMatrix& m, bool yDown) const override {
    const VxPdf::PDFRect& b = m_spec.box;
    // With y down, the box's top left corner becomes the origin: for the default 612 by 792 box,
    // (0, 792) maps to (0, 0) and (0, 0) to (0, 792).
    m = yDown ? VxPdf::PDFMatrix(1, 0, 0, -1, -b.getLeft(), b.getTop())
              : VxPdf::PDFMatrix::translate(-b.getLeft(), -b.getBottom());
  }
  void getCropBox(VxPdf::PDFRect& box) const override { box = m_spec.box; }
  void getMediaBox(VxPdf::PDFRect& box) const override { box = m_spec.box; }
  int render(std::uint32_t* pixels, int width, int height, const VxPdf::PDFMatrix& matrix, bool displayOrder,
             bool printUsage, bool leaveOutExtras, const VxPdf::PDFLayerVisibility* visibility,
             const VxPdf::PdfAbortCallback& abort, const std::set<std::u16string>& hidden) override {
    return renderWithRows(pixels, width, height, matrix, displayOrder, printUsage, leaveOutExtras, visibility,
                          abort, {}, hidden);
  }
  int renderWithRows(std::uint32_t* pixels, int width, int height, const VxPdf::PDFMatrix& matrix,
                     bool displayOrder, bool, bool leaveOutExtras, const VxPdf::PDFLayerVisibility*,
                     const VxPdf::PdfAbortCallback& abort, const VxPdf::PdfRowsCallback& rowsDone,
                     const std::set<std::u16string>&) override {
    // Rejected before startRender, so a call with bad arguments leaves no record and does not
    // count as started or ended.
    if (!pixels || width <= 0 || height <= 0) return VxPdf::kRenderBadArguments;
    RenderRecord record;
    record.width = width;
    record.height = height;
    record.matrix = matrix;
    record.displayOrder = displayOrder;
    record.leaveOutExtras = leaveOutExtras;
    const int index = m_engine.startRender(record);
    // Outside display order the red and blue bytes change places while alpha and green stay:
    // 0xFF203040 becomes 0xFF403020.
    const std::uint32_t ink =
        displayOrder ? kInk : ((kInk & 0xFF00FF00u) | ((kInk >> 16) & 0xFF) | ((kInk & 0xFF) << 16));
    const VxPdf::PDFMatrix inverse = matrix.Inverse();
    // Rounded up so that kBands bands cover the height. Small heights can need fewer: 10 rows give
    // bands of 3, 3, 3 and 1, but 5 rows give only 2, 2 and 1, which use three permits.
    const int bandRows = (height + kBands - 1) / kBands;
    int status = VxPdf::kRenderOk;
    for (int y0 = 0; y0 < height; y0 += bandRows) {
      // The abort callback comes first, so a render already told to stop does not use up a permit.
      // Bands painted before an abort stay in the buffer.
      if ((abort && abort()) || !m_engine.passBand(abort)) {
        status = VxPdf::kRenderAborted;
        break;
      }
      for (int y = y0; y < std::min(height, y0 + bandRows); ++y) {
        // Sampling at the pixel's centre keeps points off the edges of the squares at whole-number
        // scales.
        double px = 0.5, py = y + 0.5;
        inverse.Mult(px, py);
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
        // One pixel to the right moves the page point by the inverse's a and b, so a row needs a
        // single full transform, also when the page is rotated.
        for (int x = 0; x < width; ++x, px += inverse.a, py += inverse.b)
          if (inkAt(px, py)) row[x] = ink;
      }
      // Reports the total of finished rows from the top, not the size of the band: 10 rows give 3,
      // 6, 9 and 10.
      if (rowsDone) rowsDone(std::min(height, y0 + bandRows));
    }
    // Reached after an abort as well, so waitForEndedRenders counts aborted renders too.
    m_engine.endRender(index, status);
    return status;
  }
  void getMeasures(std::vector<VxPdf::PDFMeasure>& measures) const override { measures.clear(); }
  double userUnit() const override { return 1.0; }
  int rotation() const override { return 0; }
  std::pair<double, double> size() const override { return {m_spec.box.height(), m_spec.box.width()}; }
  void getLayers(std::vector<std::unique_ptr<VxPdf::PDFLayer>>& layers) const override {
    layers.clear();
    for (size_t i = 0; i < m_spec.layers.size(); ++i)
      layers.push_back(std::make_unique<Layer>(m_spec.layers[i], static_cast<int>(i)));
  }
  int extrasCount() const override { return m_spec.extras + m_added; }
  std::unique_ptr<VxPdf::PDFExtra> getExtra(int index) const override {
    return index >= 0 && index < extrasCount() ? std::make_unique<Extra>() : nullptr;
  }
  bool addExtra(const VxPdf::PDFExtra&) override {
    ++m_added;
    return true;
  }
  int pageNumber() const override { return m_number; }

private:
  Engine& m_engine;
  PageSpec m_spec;
  int m_number;
  // Counted per Page object: a page fetched again from the document starts from the scripted
  // count.
  int m_added = 0;
};

class Doc : public VxPdf::PDFDoc {
public:
  Doc(Engine& engine, std::shared_ptr<const std::vector<PageSpec>> pages, std::u16string path)
      : m_engine(engine), m_pages(std::move(pages)), m_path(std::move(path)) {}
  std::uint32_t pageCount() const override {
    return static_cast<std::uint32_t>(m_pages->size() + m_inserted);
  }
  std::unique_ptr<VxPdf::PDFPage> insertPage(int number, const VxPdf::PDFRect& box) override {
    ++m_inserted;
    PageSpec spec;
    spec.box = box;
    return std::make_unique<Page>(m_engine, spec, number);
  }
  // Only takes back the count of an insertion, whatever the number given; the scripted pages are
  // shared and const, so they cannot be removed.
  bool removePage(int) override {
    if (m_inserted == 0) return false;
    --m_inserted;
    return true;
  }
  void getPage(std::unique_ptr<VxPdf::PDFPage>& page, int number) override {
    page.reset();
    // Page numbers start at 1. Zero, a negative number or one beyond the scripted list leaves the
    // page null.
    if (number >= 1 && number <= static_cast<int>(m_pages->size()))
      page = std::make_unique<Page>(m_engine, (*m_pages)[number - 1], number);
  }
  void getPageLabel(std::optional<std::u16string>& label, int) const override { label.reset(); }
  std::u16string creator() const override { return {}; }
  std::u16string producer() const override { return {}; }
  std::u16string filePath() const override { return m_path; }
  void getLayers(std::vector<std::unique_ptr<VxPdf::PDFLayer>>& layers) const override {
    layers.clear();
    // The document's layers are those of its first page. The temporary Page may go at once because
    // a Layer holds its own copy of the name.
    if (!m_pages->empty()) Page(m_engine, (*m_pages)[0], 1).getLayers(layers);
  }
  void getVisibility(std::unique_ptr<VxPdf::PDFLayerVisibility>& visibility) const override {
    visibility = std::make_unique<Visibility>();
  }

private:
  Engine& m_engine;
  std::shared_ptr<const std::vector<PageSpec>> m_pages;
  std::u16string m_path;
  int m_inserted = 0;
};

}  // namespace

bool inkAt(double x, double y) {
  // Squares are 36 points wide, and an even sum of column and row is ink: (40, 10) gives 1 + 0,
  // paper, and (40, 40) gives 1 + 1, ink. floor keeps the pattern regular below zero, where a
  // plain cast would round -0.5 to 0 and make the squares at the origin twice as wide.
  return (static_cast<long long>(std::floor(x / 36.0)) + static_cast<long long>(std::floor(y / 36.0))) % 2 ==
         0;
}

void Engine::addDocument(const std::u16string& path, std::vector<PageSpec> pages) {
  std::lock_guard lock(m_mutex);
  m_documents[path] = std::make_shared<const std::vector<PageSpec>>(std::move(pages));
}

void Engine::setBandPermits(int permits) {
  {
    std::lock_guard lock(m_mutex);
    m_permits = permits;
  }
  m_changed.notify_all();
}

void Engine::addBandPermits(int permits) {
  {
    std::lock_guard lock(m_mutex);
    // An open gate stays open: adding 3 to -1 would otherwise leave 2 permits and start holding
    // bands.
    if (m_permits >= 0) m_permits += permits;
  }
  m_changed.notify_all();
}

std::vector<RenderRecord> Engine::renders() const {
  std::lock_guard lock(m_mutex);
  return m_renders;
}

bool Engine::waitForRenders(std::size_t started, int timeoutMs) const {
  std::unique_lock lock(m_mutex);
  // The wait releases the mutex, so renders can still report in. The count starts again at each
  // reset.
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return m_renders.size() >= started; });
}

bool Engine::waitForEndedRenders(std::size_t ended, int timeoutMs) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ended >= ended; });
}

// Opens the gate again and forgets records and counts, but keeps the documents that were added.
void Engine::reset() {
  std::lock_guard lock(m_mutex);
  m_renders.clear();
  m_ended = 0;
  m_permits = -1;
  m_opens.store(0);
}

std::unique_ptr<VxPdf::PDFDoc> Engine::openPDFDocument(const std::u16string& path,
                                                       const VxPdf::PdfSecurityCallback&) {
  return openPDFDocument(path, std::u16string());
}

std::unique_ptr<VxPdf::PDFDoc> Engine::openPDFDocument(const std::u16string& path, const std::u16string&) {
  std::shared_ptr<const std::vector<PageSpec>> pages;
  {
    std::lock_guard lock(m_mutex);
    auto it = m_documents.find(path);
    if (it == m_documents.end()) return nullptr;
    // Sharing the list under the lock lets a later addDocument replace the entry for this path
    // without changing documents already open.
    pages = it->second;
  }
  // Counts successful opens only; an unknown path has returned by now.
  m_opens.fetch_add(1);
  return std::make_unique<Doc>(*this, pages, path);
}

int Engine::startRender(const RenderRecord& record) {
  int index;
  {
    std::lock_guard lock(m_mutex);
    index = static_cast<int>(m_renders.size());
    // Recorded before the first band asks for a permit, so a test can wait for a render that the
    // gate is holding. The position in the list is the render's index.
    m_renders.push_back(record);
  }
  m_changed.notify_all();
  return index;
}

void Engine::endRender(int index, int status) {
  {
    std::lock_guard lock(m_mutex);
    m_renders[index].status = status;
    ++m_ended;
  }
  m_changed.notify_all();
}

bool Engine::passBand(const VxPdf::PdfAbortCallback& abort) {
  // The main thread is the one that hands out permits; held here with none left, it would wait for
  // itself.
  if (Brenmoor::Quarnix::PAL::Thread::isMainThread()) return true;  // the test's own renders
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (m_permits < 0) return true;
    if (m_permits > 0) {
      --m_permits;
      return true;
    }
    lock.unlock();
    // The abort callback belongs to the rendering thread; poll it without the engine's lock.
    if (abort && abort()) return false;
    lock.lock();
    // The short timeout makes the loop poll the abort callback again even if nobody signals, and
    // covers a signal sent while the lock was released.
    m_changed.wait_for(lock, std::chrono::milliseconds(2));
  }
}

Engine& engine() {
  // The static local is set up once even if threads race for the first call, and no caller gets
  // the engine before it has been installed.
  static Engine* e = [] {
    auto* made = new Engine;
    VxPdf::setCurrentEngine(made);
    return made;
  }();
  return *e;
}

}  // namespace ScriptedPdf
