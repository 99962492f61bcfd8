// The host's PDF engine interface (Brenmoor::Quarnix::PDFInterop): documents, pages, the
// element and text walks, layers, rendering and security. The MuPDF backend in this folder
// and the scripted fake in fake/ both implement it; code above holds only these classes.
// Operations of each class are declared in the order of the engine's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf/pdf_geometry.h"

namespace Brenmoor::Quarnix::PDFInterop {

class PDFDoc;
class PDFPage;
class PDFPath;
class PDFImage;
class PDFText;
class PDFLayer;
class PDFLayerVisibility;
class PDFExtra;

// What a path looks like. The byte offsets are part of the interface: line width at 0, fill
// colour at 8 (blue, green, red), fill opacity at 16 (meaningful when byte 24 is non-zero),
// stroke colour at 32 (blue, green, red).
struct PDFPathStyle {
  double lineWidth = 0.0;          // in the path's own space (before its matrix)
  std::uint8_t fillColor[4] = {};  // blue, green, red, unused
  std::uint8_t reserved1[4] = {};
  double fillOpacity = 1.0;
  bool hasFillOpacity = false;
  std::uint8_t reserved2[7] = {};
  std::uint8_t strokeColor[4] = {};  // blue, green, red, unused
  bool isStroked = false;            // the path is stroked (a fill-only path repeats its fill colour)
  std::uint8_t reserved3[3] = {};
  double strokeOpacity = 1.0;
  // The stroke's dash array (path space, before its matrix; at most kMaxDashes entries, none
  // for a solid stroke) and its phase.
  static constexpr int kMaxDashes = 16;
  int dashCount = 0;
  double dashes[kMaxDashes] = {};
  double dashPhase = 0.0;
};
static_assert(offsetof(PDFPathStyle, fillColor) == 8);
static_assert(offsetof(PDFPathStyle, fillOpacity) == 16);
static_assert(offsetof(PDFPathStyle, hasFillOpacity) == 24);
static_assert(offsetof(PDFPathStyle, strokeColor) == 32);

// Operator codes of a path's operator list, with the coordinates each consumes.
enum PDFPathOperator : std::int32_t {
  kPathMoveTo = 0,     // x, y
  kPathLineTo = 1,     // x, y
  kPathCurveTo = 2,    // x1, y1, x2, y2, x3, y3 (v and y curves arrive expanded)
  kPathRectangle = 3,  // x, y, width, height
  kPathClose = 4,      // nothing
};

// The font of a text run: name as the document gives it (subset tag included), effective size
// in user space, and colour (blue, green, red).
struct PDFFontRecord {
  std::u16string name;
  double size = 0.0;
  std::uint8_t color[4] = {};
};

// A viewport measure (/VP entry with a /Measure dictionary) of a page. scale converts user
// space units into the measure's unit; valid is false for measures that cannot be used.
struct PDFMeasure {
  PDFRect bbox;
  std::u16string name;
  double scale = 0.0;
  bool valid = false;
  bool hasYScale = false;
  double yScale = 0.0;
  bool hasOrigin = false;
  double originX = 0.0;
  double originY = 0.0;
};

// Decoded image pixels, rows top to bottom, 3 (RGB) or 4 (RGBA, soft mask applied) channels.
struct PDFImagePixels {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> data;
};

// The two callbacks of the element walk; an empty callback is not called. Returning false
// stops the walk. Elements handed to a callback live until the callback returns, except clip
// paths, which live until the walk ends.
struct PdfElementCallbacks {
  std::function<bool(PDFPath*)> onPath;
  std::function<bool(PDFImage*)> onImage;
  // Only counting: each element is reported with a null object (an engine may then skip
  // building it).
  bool countOnly = false;
};

// The text walk's callback: the text run and its running number (0-based); false stops.
using PdfTextCallback = std::function<bool(PDFText*, int)>;

// Polled while rendering; true asks the render to stop early.
using PdfAbortCallback = std::function<bool()>;
// Told how many of the first rows of a render's buffer are drawn for good.
using PdfRowsCallback = std::function<void(int rows)>;

// Render results.
// clang-format 14 misreads an attribute before the underlying type.
// clang-format off
enum [[nodiscard]] PDFRenderStatus : int {
  kRenderOk = 0,
  kRenderBadArguments = 1,
  kRenderAborted = 2,
  kRenderFailed = 3,
};
// clang-format on

// The security handler of a document being opened: valid only inside the open call.
class PDFSecurityHandler {
public:
  virtual ~PDFSecurityHandler() = default;
  // Tries a password as the user and as the owner password; true when it was accepted.
  virtual bool tryPassword(const std::u16string& password) = 0;
  // True when the document can be read without (further) password.
  virtual bool isReadable() const = 0;
  // True when every permission is granted (no encryption, owner password, or all /P bits).
  virtual bool hasFullPermissions() const = 0;
};

using PdfSecurityCallback = std::function<void(PDFSecurityHandler&)>;

// An optional-content group (layer) of a document.
class PDFLayer {
public:
  virtual ~PDFLayer() = default;
  virtual void getName(std::u16string& name) const = 0;
  // Position of the layer in the document's layer list (stable for the document's life).
  virtual int index() const = 0;
};

// A snapshot of layer states, taken from a document and changed by its owner; rendering and
// walks that are given it honour its states.
class PDFLayerVisibility {
public:
  virtual ~PDFLayerVisibility() = default;
  virtual bool isVisible(const PDFLayer& layer) const = 0;
  virtual void setVisible(const PDFLayer& layer, bool visible) = 0;
};

// A page extra (an annotation), read from one page and addable to another of the same document.
class PDFExtra {
public:
  virtual ~PDFExtra() = default;
  virtual std::u16string subtype() const = 0;  // e.g. u"Square", u"FreeText"
  virtual PDFRect rect() const = 0;            // in user space of its page
};

// One path of the element walk (drawn, or a clip path reached through clipPaths).
class PDFPath {
public:
  virtual ~PDFPath() = default;
  virtual const PDFPathStyle& style() const = 0;                   // 0
  virtual const std::u16string& layerName() const = 0;             // 1 (empty: none)
  virtual bool isVisible() const = 0;                              // 2
  virtual std::optional<PDFRect> bounds() const = 0;               // 3, user space
  virtual void getMatrix(PDFMatrix& matrix) const = 0;             // 4, path to user space
  virtual const std::vector<double>& coordinates() const = 0;      // 5
  virtual const std::vector<std::int32_t>& operators() const = 0;  // 6
  virtual bool isClip() const = 0;                                 // 7
  virtual bool isFilled() const = 0;                               // 8
  // 9: the clips a drawn path is drawn under, outermost first (a clip path itself has none).
  virtual const std::vector<const PDFPath*>& clipPaths() const = 0;
  virtual bool isEvenOdd() const = 0;
};

// The most pixels an image may have for its pixels to be read (getPixels, writePNG): 2^28, a
// gigabyte as 32-bit pixels. Larger images are refused before anything is decoded.
constexpr std::uint64_t kMaxImagePixels = 1ull << 28;

// One image of the element walk.
class PDFImage {
public:
  virtual ~PDFImage() = default;
  virtual bool getPixels(PDFImagePixels& out) const = 0;  // 0
  virtual const std::u16string& layerName() const = 0;    // 1
  virtual bool isVisible() const = 0;                     // 2
  virtual std::optional<PDFRect> bounds() const = 0;      // 3, user space
  virtual void getMatrix(PDFMatrix& matrix) const = 0;    // 4, unit square to user space
  virtual int pixelWidth() const = 0;                     // 5
  virtual int pixelHeight() const = 0;                    // 6
  // 7: true for images that are counted but never extracted (stencil masks, empty images).
  virtual bool isExcluded() const = 0;
  virtual bool writePNG(const std::u16string& path) const = 0;  // 8
  virtual const std::vector<const PDFPath*>& clipPaths() const = 0;
};

// One text run of the text walk: characters of one font, size and colour on one baseline.
// The quad is in user space: q0 lower right, q1 lower left, q2 upper right, q3 upper left
// (q1 -> q0 runs forward along the baseline, q1 and q3 make the left edge).
class PDFText {
public:
  virtual ~PDFText() = default;
  virtual const std::u16string& text() const = 0;  // 0
  virtual void getQuad(double quad[8]) const = 0;  // 1: x0 y0 x1 y1 x2 y2 x3 y3
  virtual const PDFFontRecord& font() const = 0;   // 2
  // 3: the run is drawn in the invisible rendering mode (3 Tr: the searchable text of scans).
  virtual bool isInvisible() const { return false; }
  // 4: the run's layer, as a path's (empty: none), and 5: whether the document's own layer
  // states show it.
  virtual const std::u16string& layerName() const {
    static const std::u16string none;
    return none;
  }
  virtual bool isVisible() const { return true; }
};

// One page of a document. Boxes, matrix and size are in points (user unit divided out).
class PDFPage {
public:
  virtual ~PDFPage() = default;  // 0
  // 2: walks the page's content, handing paths and images to the callbacks. Elements of hidden
  // layers are delivered too; their isVisible() follows the visibility given (null: the
  // document's default layer states). Returns false when the walk failed or was stopped.
  virtual bool processElements(const PdfElementCallbacks& callbacks,
                               const PDFLayerVisibility* visibility) = 0;
  // 11: hands every text run to the callback; false when failed or stopped.
  virtual bool processTextContent(const PdfTextCallback& callback) = 0;
  // 12: user space to page space: the rotated crop box with its lower-left corner at the
  // origin, y up (yDown false) or with its upper-left corner at the origin and y down (true).
  virtual void getPageMatrix(PDFMatrix& matrix, bool yDown) const = 0;
  virtual void getCropBox(PDFRect& box) const = 0;   // 13, user space
  virtual void getMediaBox(PDFRect& box) const = 0;  // 14, user space
  // 15: renders into the caller's 32-bit pixels (width words per row, height rows) with
  // matrix mapping user space to pixel space (row 0 first in memory), over the pixels already
  // there. displayOrder true: words 0xAARRGGBB (bytes B, G, R, A); false: red and blue
  // exchanged. printUsage renders what a print shows (print layer usage and annotation flags).
  // leaveOutExtras skips annotations. visibility null: the document's default layer states;
  // hiddenLayerNames hides layers of those names as well. The abort callback is polled before
  // drawing and between bands, which are written into the buffer as they finish; a small render
  // of a page not read yet draws while it reads and writes its picture so far before a poll.
  // Returns a PDFRenderStatus.
  virtual int render(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix, bool displayOrder,
                     bool printUsage, bool leaveOutExtras, const PDFLayerVisibility* visibility,
                     const PdfAbortCallback& abort, const std::set<std::u16string>& hiddenLayerNames) = 0;
  // 15 as well, and rowsDone(rows) on the rendering thread each time the buffer's first rows
  // are drawn for good (bands finish top to bottom); an engine that does not tell its bands
  // calls it once, with the height, when the render succeeds.
  virtual int renderWithRows(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix,
                             bool displayOrder, bool printUsage, bool leaveOutExtras,
                             const PDFLayerVisibility* visibility, const PdfAbortCallback& abort,
                             const PdfRowsCallback& rowsDone,
                             const std::set<std::u16string>& hiddenLayerNames) {
    const int status = render(pixels, width, height, matrix, displayOrder, printUsage, leaveOutExtras,
                              visibility, abort, hiddenLayerNames);
    if (status == kRenderOk && rowsDone) rowsDone(height);
    return status;
  }
  virtual void getMeasures(std::vector<PDFMeasure>& measures) const = 0;  // 16
  virtual double userUnit() const = 0;                                    // 17
  virtual int rotation() const = 0;                                       // 18: 0..3 quarter turns
  // 19: (height, width) of the rotated crop box in points.
  virtual std::pair<double, double> size() const = 0;
  // 20: the document's layers that this page's content uses, in document order.
  virtual void getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const = 0;
  virtual int extrasCount() const = 0;                              // 21
  virtual std::unique_ptr<PDFExtra> getExtra(int index) const = 0;  // 22, null when out of range
  virtual bool addExtra(const PDFExtra& extra) = 0;                 // 23, same document only
  virtual int pageNumber() const = 0;                               // 1-based
};

// An open document; every page it hands out must be released before it.
class PDFDoc {
public:
  virtual ~PDFDoc() = default;                  // 0
  virtual std::uint32_t pageCount() const = 0;  // 4
  // 6: a new empty page with the media box, inserted as page pageNumber (1-based; a number past
  // the end appends). Null on failure.
  virtual std::unique_ptr<PDFPage> insertPage(int pageNumber, const PDFRect& mediaBox) = 0;
  virtual bool removePage(int pageNumber) = 0;                               // 7
  virtual void getPage(std::unique_ptr<PDFPage>& page, int pageNumber) = 0;  // 8, null when missing
  // 10: the /PageLabels label of the page, empty when the document gives it none.
  virtual void getPageLabel(std::optional<std::u16string>& label, int pageNumber) const = 0;
  virtual std::u16string creator() const = 0;                                             // 12
  virtual std::u16string producer() const = 0;                                            // 13
  virtual std::u16string filePath() const = 0;                                            // 15
  virtual void getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const = 0;       // 19
  virtual void getVisibility(std::unique_ptr<PDFLayerVisibility>& visibility) const = 0;  // 20
};

// The engine as an object, so that code above can run against the real one or a fake.
class PDFEngine {
public:
  virtual ~PDFEngine() = default;
  // Per thread: every thread that uses the engine initialises it first and terminates it last.
  virtual bool Initialize(const std::u16string& folder) = 0;
  virtual void Terminate() = 0;
  // Opens a document; the callback runs inside the call on the calling thread with the security
  // handler (also for unprotected documents) and may try passwords. Null when the file cannot be
  // opened or stays unreadable; lastError() then says why.
  virtual std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path,
                                                  const PdfSecurityCallback& callback) = 0;
  // Opens with one password, tried when the document is unreadable or lacks full permissions.
  virtual std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path,
                                                  const std::u16string& password) = 0;
  virtual bool isConnectedPaper() const = 0;
  virtual bool denyPWDProtectedPDF() const = 0;
  // The reason of this thread's last failed open or walk.
  virtual std::string lastError() const = 0;
};

// The MuPDF engine of VxPDFInterop.dll. The free functions below forward to the current engine,
// which is the MuPDF engine unless a test installed another (the fake) with setCurrentEngine;
// null puts the MuPDF engine back. Install before any thread uses the engine.
PDFEngine& mupdfEngine();
PDFEngine& currentEngine();
void setCurrentEngine(PDFEngine* engine);
bool Initialize(const std::u16string& folder);
void Terminate();
std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path, const PdfSecurityCallback& callback);
std::unique_ptr<PDFDoc> openPDFDocument(const std::u16string& path, const std::u16string& password);
bool isConnectedPaper();
bool denyPWDProtectedPDF();
// How many threads of the MuPDF engine draw one render at most, the rendering thread included
// (half the hardware concurrency, 1 to 4, unless set: the rest of the machine is left to the
// threads that render); 0 puts the default back.
unsigned renderThreads();
void setRenderThreads(unsigned threads);

}  // namespace Brenmoor::Quarnix::PDFInterop

// The engine's namespace by its one short name.
namespace VxPdf = Brenmoor::Quarnix::PDFInterop;
