// The scripted fake PDF engine: serves the records a test gave it through the engine interface.
#include "pdf/fake/pdf_fake.h"

#include <algorithm>

namespace Brenmoor::Quarnix::PDFInterop::Fake {
namespace {

// Serves PDF documents out of in-memory records, so that code above the engine can be driven
// without a PDF file. addDocument files a record under a path, openPDFDocument runs the password
// check on it and hands out a FakeDoc, and getPage builds a FakePage over the same record. Because
// that record is shared, an inserted page or an added extra also shows in other open documents of
// the path and at its next open. Calls are counted through FakePDFEngine::record, which locks the
// engine's mutex. Documents and pages refer to the engine, so it must outlive them.
class FakeLayer : public PDFLayer {
public:
  FakeLayer(int index, std::u16string name) : m_index(index), m_name(std::move(name)) {}
  void getName(std::u16string& name) const override { name = m_name; }
  int index() const override { return m_index; }

private:
  int m_index;
  std::u16string m_name;
};

// Holds its own copy of the layer states, so switching a layer here changes neither the document's
// record nor another visibility object.
class FakeVisibility : public PDFLayerVisibility {
public:
  explicit FakeVisibility(std::vector<bool> states) : m_states(std::move(states)) {}
  bool isVisible(const PDFLayer& layer) const override {
    const int i = layer.index();
    // A layer without an entry counts as visible: with two states, layers 5 and -1 are both shown.
    // The range tests come first because operator[] checks nothing.
    return i < 0 || static_cast<size_t>(i) >= m_states.size() || m_states[i];
  }
  void setVisible(const PDFLayer& layer, bool visible) override {
    const int i = layer.index();
    // A layer without an entry is ignored rather than added, so isVisible goes on answering true
    // for it.
    if (i >= 0 && static_cast<size_t>(i) < m_states.size()) m_states[i] = visible;
  }

private:
  std::vector<bool> m_states;
};

class FakeExtra : public PDFExtra {
public:
  explicit FakeExtra(std::u16string subtype) : m_subtype(std::move(subtype)) {}
  std::u16string subtype() const override { return m_subtype; }
  // The record keeps only a subtype per extra, so there is no position to report.
  PDFRect rect() const override { return {}; }

private:
  std::u16string m_subtype;
};

// A view of one path record, for page content and clip paths alike. It refers to the record
// instead of copying it, so it must not outlive the page's list of paths.
class FakePath : public PDFPath {
public:
  FakePath(const FakePathRecord& r, bool clip) : m_r(r), m_clip(clip) {}
  const PDFPathStyle& style() const override { return m_r.style; }
  const std::u16string& layerName() const override { return m_r.layer; }
  bool isVisible() const override { return m_r.visible; }
  std::optional<PDFRect> bounds() const override { return m_r.bounds; }
  void getMatrix(PDFMatrix& matrix) const override { matrix = m_r.matrix; }
  const std::vector<double>& coordinates() const override { return m_r.coordinates; }
  const std::vector<std::int32_t>& operators() const override { return m_r.operators; }
  bool isClip() const override { return m_clip; }
  bool isFilled() const override { return m_r.filled; }
  const std::vector<const PDFPath*>& clipPaths() const override { return m_clips; }
  bool isEvenOdd() const override { return m_r.evenOdd; }
  // Filled in by processElements after construction. The pointers belong to that call and end with
  // it, so a callback must not keep them.
  std::vector<const PDFPath*> m_clips;

private:
  const FakePathRecord& m_r;
  bool m_clip;
};

class FakeImage : public PDFImage {
public:
  explicit FakeImage(const FakeImageRecord& r) : m_r(r) {}
  // Overwrites out in both cases, width and height included; false means that the record has no
  // pixel data.
  bool getPixels(PDFImagePixels& out) const override {
    out = m_r.pixels;
    return !out.data.empty();
  }
  const std::u16string& layerName() const override { return m_r.layer; }
  bool isVisible() const override { return m_r.visible; }
  std::optional<PDFRect> bounds() const override { return m_r.bounds; }
  void getMatrix(PDFMatrix& matrix) const override { matrix = m_r.matrix; }
  int pixelWidth() const override { return m_r.pixels.width; }
  int pixelHeight() const override { return m_r.pixels.height; }
  bool isExcluded() const override { return m_r.excluded; }
  // Writes no file: it only answers whether there is a path to write to and pixel data to write.
  bool writePNG(const std::u16string& path) const override {
    return !path.empty() && !m_r.pixels.data.empty();
  }
  const std::vector<const PDFPath*>& clipPaths() const override { return m_clips; }
  std::vector<const PDFPath*> m_clips;

private:
  const FakeImageRecord& m_r;
};

class FakeText : public PDFText {
public:
  explicit FakeText(const FakeTextRecord& r) : m_r(r) {}
  const std::u16string& text() const override { return m_r.text; }
  // The caller's array must have room for all eight numbers.
  void getQuad(double quad[8]) const override { std::copy(m_r.quad, m_r.quad + 8, quad); }
  const PDFFontRecord& font() const override { return m_r.font; }
  bool isInvisible() const override { return m_r.invisible; }

private:
  const FakeTextRecord& m_r;
};

class FakeDoc;

class FakePage : public PDFPage {
public:
  FakePage(FakePDFEngine& engine, std::shared_ptr<FakeDocumentRecord> doc, int number)
      : m_engine(engine), m_doc(std::move(doc)), m_number(number) {}
  // Looks the page up by its 1-based number on each call, so the object stands for whichever page
  // has that number now. The number must still be in range, and the reference lasts only until
  // pages are inserted or removed.
  FakePageRecord& rec() const { return m_doc->pages[m_number - 1]; }

  // Walks the page's paths and images through the callbacks. The visibility argument is not used,
  // so hidden elements are reported too and the callback has to ask isVisible. A callback that
  // returns false ends the walk, and the walk then returns false.
  bool processElements(const PdfElementCallbacks& callbacks, const PDFLayerVisibility*) override {
    m_engine.record([](FakeLog& log) { ++log.walks; });
    const FakePageRecord& r = rec();
    // The clip objects are built once and live until the walk ends, since several elements may
    // point to the same one.
    std::vector<std::unique_ptr<FakePath>> clips;
    for (const auto& c : r.clipPaths) clips.push_back(std::make_unique<FakePath>(c, true));
    // Turns clip indices into pointers in the order given. An index outside the page's clip paths
    // is dropped: with two clip paths, {1, 7, 0} gives the second and then the first.
    auto clipList = [&](const std::vector<int>& ids) {
      std::vector<const PDFPath*> out;
      for (int id : ids)
        if (id >= 0 && static_cast<size_t>(id) < clips.size()) out.push_back(clips[id].get());
      return out;
    };
    std::vector<FakeElement> order = r.order;
    // Without a scripted order, two paths and one image are walked as path 0, path 1, image 0.
    if (order.empty()) {
      for (size_t i = 0; i < r.paths.size(); ++i) order.push_back({static_cast<int>(i), -1});
      for (size_t i = 0; i < r.images.size(); ++i) order.push_back({-1, static_cast<int>(i)});
    }
    for (const FakeElement& e : order) {
      // The path index wins when an entry names both a valid path and a valid image. An entry with
      // neither is skipped without a callback.
      if (e.path >= 0 && static_cast<size_t>(e.path) < r.paths.size()) {
        FakePath p(r.paths[e.path], false);
        p.m_clips = clipList(r.paths[e.path].clips);
        // A counting caller gets null in place of the element, so its callback must not read the
        // argument. The object lives on the stack and is gone after this step.
        if (callbacks.onPath && !callbacks.onPath(callbacks.countOnly ? nullptr : &p)) return false;
      } else if (e.image >= 0 && static_cast<size_t>(e.image) < r.images.size()) {
        FakeImage img(r.images[e.image]);
        img.m_clips = clipList(r.images[e.image].clips);
        if (callbacks.onImage && !callbacks.onImage(callbacks.countOnly ? nullptr : &img)) return false;
      }
    }
    return true;
  }

  bool processTextContent(const PdfTextCallback& callback) override {
    m_engine.record([](FakeLog& log) { ++log.textWalks; });
    int index = 0;
    for (const auto& t : rec().texts) {
      FakeText text(t);
      // The index starts at 0 and follows the record's order; invisible texts are passed and
      // counted as well.
      if (callback && !callback(&text, index++)) return false;
    }
    return true;
  }

  // Builds the matrix that turns the page and moves the crop box's lower left corner, as seen
  // after the turn, to the origin. With yDown the origin is the upper left corner instead.
  void getPageMatrix(PDFMatrix& matrix, bool yDown) const override {
    const FakePageRecord& r = rec();
    static const PDFMatrix rotations[4] = {
        {1, 0, 0, 1, 0, 0}, {0, -1, 1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, 1, -1, 0, 0, 0}};
    // The double remainder brings any rotation into 0 to 3, negative ones too: -1 gives 3 and 5
    // gives 1.
    const PDFMatrix rot = rotations[(r.rotation % 4 + 4) % 4];
    double xs[4] = {r.cropBox.getLeft(), r.cropBox.getRight(), r.cropBox.getRight(), r.cropBox.getLeft()};
    double ys[4] = {r.cropBox.getBottom(), r.cropBox.getBottom(), r.cropBox.getTop(), r.cropBox.getTop()};
    double minX = 1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
      // Mult changes the corner in place. For a 612 by 792 crop box at the origin and rotation 2,
      // the corners span -612 to 0 across and -792 to 0 upwards, so minX is -612, minY is -792 and
      // maxY is 0.
      rot.Mult(xs[i], ys[i]);
      minX = std::min(minX, xs[i]), minY = std::min(minY, ys[i]), maxY = std::max(maxY, ys[i]);
    }
    // The offsets were measured on turned corners, so the shift has to act after the rotation; in
    // the example it moves by 612 and 792.
    matrix = PDFMatrix::translate(-minX, -minY) * rot;
    // Mirrors y within the turned height, 792 in the example, so y = 792 becomes 0 and y = 0
    // becomes 792.
    if (yDown) matrix = PDFMatrix(1, 0, 0, -1, 0, maxY - minY) * matrix;
  }
  void getCropBox(PDFRect& box) const override { box = rec().cropBox; }
  void getMediaBox(PDFRect& box) const override { box = rec().mediaBox; }

  int render(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix, bool displayOrder, bool,
             bool leaveOutExtras, const PDFLayerVisibility*, const PdfAbortCallback& abort,
             const std::set<std::u16string>&) override {
    // Logged before the arguments are checked, so a refused or aborted render counts too and
    // leaves its matrix and flags in the log.
    m_engine.record([&](FakeLog& log) {
      ++log.renders;
      log.lastRenderMatrix = matrix;
      log.lastLeaveOutExtras = leaveOutExtras;
      log.lastDisplayOrder = displayOrder;
    });
    if (!pixels || width <= 0 || height <= 0) return kRenderBadArguments;
    // Abort is asked once, before any pixel is written, so an aborted render leaves the buffer as
    // it was.
    if (abort && abort()) return kRenderAborted;
    const FakePageRecord& r = rec();
    // A scripted failure also leaves the buffer untouched. The product is formed in size_t, so
    // large sizes don't overflow an int.
    if (r.renderStatus == kRenderOk)
      std::fill(pixels, pixels + static_cast<size_t>(width) * height, r.renderColor);
    return r.renderStatus;
  }

  void getMeasures(std::vector<PDFMeasure>& measures) const override { measures = rec().measures; }
  double userUnit() const override { return rec().userUnit; }
  int rotation() const override { return rec().rotation; }
  std::pair<double, double> size() const override {
    const FakePageRecord& r = rec();
    const bool quarter = r.rotation == 1 || r.rotation == 3;
    return quarter ? std::make_pair(r.cropBox.width(), r.cropBox.height())
                   : std::make_pair(r.cropBox.height(), r.cropBox.width());
  }
  void getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const override {
    layers.clear();
    // Page layers are indices into the document's names; an index without a name is left out.
    for (int i : rec().layers)
      if (i >= 0 && static_cast<size_t>(i) < m_doc->layerNames.size())
        layers.push_back(std::make_unique<FakeLayer>(i, m_doc->layerNames[i]));
  }
  int extrasCount() const override { return static_cast<int>(rec().extras.size()); }
  std::unique_ptr<PDFExtra> getExtra(int index) const override {
    if (index < 0 || index >= extrasCount()) return nullptr;
    return std::make_unique<FakeExtra>(rec().extras[index]);
  }
  bool addExtra(const PDFExtra& extra) override {
    // Only the subtype is kept, and it goes into the shared record, so extrasCount grows at once
    // for other objects of this page.
    rec().extras.push_back(extra.subtype());
    return true;
  }
  int pageNumber() const override { return m_number; }

private:
  FakePDFEngine& m_engine;
  std::shared_ptr<FakeDocumentRecord> m_doc;
  int m_number;
};

class FakeDoc : public PDFDoc {
public:
  FakeDoc(FakePDFEngine& engine, std::shared_ptr<FakeDocumentRecord> rec, std::u16string path)
      : m_engine(engine), m_rec(std::move(rec)), m_path(std::move(path)) {}

  std::uint32_t pageCount() const override { return static_cast<std::uint32_t>(m_rec->pages.size()); }
  std::unique_ptr<PDFPage> insertPage(int pageNumber, const PDFRect& mediaBox) override {
    if (pageNumber < 1) return nullptr;
    // A number past the end appends: asking for page 10 of a three-page document gives at = 3, and
    // the new page is number 4.
    const size_t at = std::min(static_cast<size_t>(pageNumber - 1), m_rec->pages.size());
    FakePageRecord page;
    page.mediaBox = page.cropBox = mediaBox;
    // Replaces the record's default colour, so rendering an inserted page fills the buffer with
    // zeros.
    page.renderColor = 0;
    m_rec->pages.insert(m_rec->pages.begin() + static_cast<std::ptrdiff_t>(at), page);
    m_engine.record([](FakeLog& log) { ++log.insertedPages; });
    return std::make_unique<FakePage>(m_engine, m_rec, static_cast<int>(at) + 1);
  }
  bool removePage(int pageNumber) override {
    if (pageNumber < 1 || static_cast<size_t>(pageNumber) > m_rec->pages.size()) return false;
    m_rec->pages.erase(m_rec->pages.begin() + (pageNumber - 1));
    m_engine.record([](FakeLog& log) { ++log.removedPages; });
    return true;
  }
  void getPage(std::unique_ptr<PDFPage>& page, int pageNumber) override {
    // Cleared first, so the caller ends up with null, not an earlier page, when the number is out
    // of range or listed as missing.
    page.reset();
    if (pageNumber < 1 || static_cast<size_t>(pageNumber) > m_rec->pages.size()) return;
    const auto& missing = m_rec->missingPages;
    if (std::find(missing.begin(), missing.end(), pageNumber) != missing.end()) return;
    page = std::make_unique<FakePage>(m_engine, m_rec, pageNumber);
  }
  void getPageLabel(std::optional<std::u16string>& label, int pageNumber) const override {
    // A page without an entry leaves the label empty, which differs from a label that is an empty
    // string.
    label.reset();
    auto it = m_rec->labels.find(pageNumber);
    if (it != m_rec->labels.end()) label = it->second;
  }
  std::u16string creator() const override { return m_rec->creator; }
  std::u16string producer() const override { return m_rec->producer; }
  std::u16string filePath() const override { return m_path; }
  void getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const override {
    layers.clear();
    for (size_t i = 0; i < m_rec->layerNames.size(); ++i)
      layers.push_back(std::make_unique<FakeLayer>(static_cast<int>(i), m_rec->layerNames[i]));
  }
  void getVisibility(std::unique_ptr<PDFLayerVisibility>& visibility) const override {
    // Layers start as on, and the defaults then overwrite as many as they cover: three names with
    // defaults {false} give off, on, on. Surplus defaults are ignored.
    std::vector<bool> states(m_rec->layerNames.size(), true);
    for (size_t i = 0; i < states.size() && i < m_rec->layerDefaults.size(); ++i)
      states[i] = m_rec->layerDefaults[i];
    visibility = std::make_unique<FakeVisibility>(std::move(states));
  }

private:
  FakePDFEngine& m_engine;
  std::shared_ptr<FakeDocumentRecord> m_rec;
  std::u16string m_path;
};

// The password state of one open. It refers to the record, which openPDFDocument keeps alive for
// as long as the handler is in use.
class FakeSecurity : public PDFSecurityHandler {
public:
  FakeSecurity(FakePDFEngine& engine, const FakeDocumentRecord& rec) : m_engine(engine), m_rec(rec) {
    m_readable = rec.userPassword.empty();
    // With only an owner password set, the document is readable from the start but lacks full
    // permissions.
    m_full = m_readable && rec.ownerPassword.empty();
  }
  bool tryPassword(const std::u16string& password) override {
    m_engine.record([&](FakeLog& log) { log.triedPasswords.push_back(password); });
    // The owner password is compared first, so if both passwords are equal the match grants full
    // permissions. An empty record password means that none is set and never matches.
    if (!m_rec.ownerPassword.empty() && password == m_rec.ownerPassword) {
      m_readable = m_full = true;
      return true;
    }
    if (!m_rec.userPassword.empty() && password == m_rec.userPassword) {
      m_readable = true;
      m_full = m_rec.ownerPassword.empty();
      return true;
    }
    return false;
  }
  bool isReadable() const override { return m_readable; }
  bool hasFullPermissions() const override { return m_full; }

private:
  FakePDFEngine& m_engine;
  const FakeDocumentRecord& m_rec;
  bool m_readable;
  bool m_full;
};

}  // namespace

void FakePDFEngine::addDocument(const std::u16string& path, FakeDocumentRecord record) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Adding a path again replaces the record for later opens; documents already open keep the old
  // one through their shared pointer.
  m_documents[path] = std::make_shared<FakeDocumentRecord>(std::move(record));
}

FakeLog FakePDFEngine::log() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_log;
}

bool FakePDFEngine::Initialize(const std::u16string&) {
  record([](FakeLog& log) { ++log.initializes; });
  return true;
}

void FakePDFEngine::Terminate() {
  record([](FakeLog& log) { ++log.terminates; });
}

std::unique_ptr<PDFDoc> FakePDFEngine::openPDFDocument(const std::u16string& path,
                                                       const PdfSecurityCallback& callback) {
  std::shared_ptr<FakeDocumentRecord> rec;
  {
    // The lock covers only the log, the lookup and the error text. It has to be released before
    // the callback, because tryPassword locks the same mutex through record.
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_log.opens;
    auto it = m_documents.find(path);
    if (it == m_documents.end()) {
      m_lastError = "no such document";
      return nullptr;
    }
    rec = it->second;
  }
  FakeSecurity security(*this, *rec);
  // The callback's only influence is through tryPassword. Without a callback, a document with a
  // user password fails to open.
  if (callback) callback(security);
  if (!security.isReadable()) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lastError = "wrong or missing password";
    return nullptr;
  }
  return std::make_unique<FakeDoc>(*this, rec, path);
}

std::unique_ptr<PDFDoc> FakePDFEngine::openPDFDocument(const std::u16string& path,
                                                       const std::u16string& password) {
  return openPDFDocument(path, [&password](PDFSecurityHandler& handler) {
    // The password is tried, and logged, only if something is left to unlock. A wrong one still
    // opens a document that has just an owner password, without full permissions.
    if (!handler.isReadable() || !handler.hasFullPermissions()) handler.tryPassword(password);
  });
}

std::string FakePDFEngine::lastError() const {
  // Returns a copy of the last failure's text; a later successful open does not clear it.
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_lastError;
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Fake
