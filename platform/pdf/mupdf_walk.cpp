// The element walk (paths, clip paths, images) and the text walk of a MuPDF page. The page's
// content runs through MuPDF's run processor with its marked-content, XObject and font
// operators wrapped, so that each element's layer comes from its own /OC (BDC /OC, forms and
// images with /OC) and never from plain marked content; a device turns MuPDF's drawing calls
// into path, image and text objects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "pdf/mupdf_page.h"
#include "tvq_utf.h"

namespace Brenmoor::Quarnix::PDFInterop::Mu {
namespace {

// Caps the marked-content stack, the resource stack and the base-font map; once one of them holds
// this many entries, nothing more is added to it.
constexpr size_t kMaxStack = 10000;

// ---------------------------------------------------------------------------------------------
// Elements

class MuPath : public PDFPath {
public:
  const PDFPathStyle& style() const override { return m_style; }
  const std::u16string& layerName() const override { return m_layer; }
  bool isVisible() const override { return m_visible; }
  std::optional<PDFRect> bounds() const override { return m_bounds; }
  void getMatrix(PDFMatrix& matrix) const override { matrix = m_matrix; }
  const std::vector<double>& coordinates() const override { return m_coords; }
  const std::vector<std::int32_t>& operators() const override { return m_ops; }
  bool isClip() const override { return m_clip; }
  bool isFilled() const override { return m_filled; }
  // The pointers lead into the walk's clipStore, outermost clip first. They end with the walk, so
  // a callback that needs a clip later has to copy what it wants from it.
  const std::vector<const PDFPath*>& clipPaths() const override { return m_clips; }
  bool isEvenOdd() const override { return m_evenOdd; }

  PDFPathStyle m_style;
  std::u16string m_layer;
  bool m_visible = true;
  std::optional<PDFRect> m_bounds;
  PDFMatrix m_matrix;
  // Coordinates stay untransformed and m_matrix maps them to page space; m_bounds, by contrast, is
  // already transformed. How many values an operator takes follows from the operator: two for a
  // move or line, six for a curve, four for a rectangle, none for a close.
  std::vector<double> m_coords;
  std::vector<std::int32_t> m_ops;
  bool m_clip = false;
  bool m_filled = false;
  bool m_evenOdd = false;
  std::vector<const PDFPath*> m_clips;
};

// Holds its own reference to the fz_image and releases it through the context it was built with,
// so that context must outlive the object. deliverImage builds it on the stack, so the pointer a
// callback receives ends when the callback returns.
class MuImage : public PDFImage {
public:
  MuImage(fz_context* ctx, fz_image* image) : m_ctx(ctx), m_image(fz_keep_image(ctx, image)) {}
  ~MuImage() override { fz_drop_image(m_ctx, m_image); }
  MuImage(const MuImage&) = delete;
  MuImage& operator=(const MuImage&) = delete;

  bool getPixels(PDFImagePixels& out) const override;
  const std::u16string& layerName() const override { return m_layer; }
  bool isVisible() const override { return m_visible; }
  std::optional<PDFRect> bounds() const override { return m_bounds; }
  void getMatrix(PDFMatrix& matrix) const override { matrix = m_matrix; }
  int pixelWidth() const override { return m_image->w; }
  int pixelHeight() const override { return m_image->h; }
  bool isExcluded() const override { return m_stencil || m_image->w <= 0 || m_image->h <= 0; }
  bool writePNG(const std::u16string& path) const override;
  const std::vector<const PDFPath*>& clipPaths() const override { return m_clips; }

  fz_context* m_ctx;
  fz_image* m_image;
  std::u16string m_layer;
  bool m_visible = true;
  bool m_stencil = false;
  // Blue, green, red, the order toRgbBytes writes; getPixels turns it round to red, green, blue.
  std::uint8_t m_stencilColor[3] = {};
  std::optional<PDFRect> m_bounds;
  PDFMatrix m_matrix;
  std::vector<const PDFPath*> m_clips;
};

class MuText : public PDFText {
public:
  const std::u16string& text() const override { return m_text; }
  void getQuad(double quad[8]) const override { std::copy(m_quad, m_quad + 8, quad); }
  const PDFFontRecord& font() const override { return m_font; }
  bool isInvisible() const override { return m_invisible; }
  const std::u16string& layerName() const override { return m_layer; }
  bool isVisible() const override { return m_visible; }

  std::u16string m_text;
  bool m_invisible = false;
  std::u16string m_layer;
  bool m_visible = true;
  // Four corners as x, y pairs: lower right, lower left, upper right, upper left, as finishRun
  // writes them.
  double m_quad[8] = {};
  PDFFontRecord m_font;
};

// ---------------------------------------------------------------------------------------------
// Walk state, reached from the processor hooks and the device through a thread-local pointer
// (walks on one thread never overlap; a nested walk saves and restores it).

struct OcEntry {
  // False for an entry pushed for plain marked content. Such an entry gives neither name nor
  // visibility and is there so that the matching EMC has something of its own to pop.
  bool isOc = false;
  bool visible = true;
  std::u16string name;
};

// Owns a reference to its path, taken in devFillPath and dropped in flushPending. A null path
// means that no fill is waiting.
struct PendingFill {
  fz_path* path = nullptr;
  fz_matrix ctm = fz_identity;
  bool evenOdd = false;
  std::uint8_t color[3] = {};
  float alpha = 1;
};

// Everything one walk knows. runContent publishes it through t_walk, because the hooks and device
// callbacks are plain C functions that get no pointer of ours.
struct WalkState {
  fz_context* ctx = nullptr;
  MuDocument* doc = nullptr;
  // Indexed like the document's layer list. It decides the visibility that elements report, not
  // whether they are delivered.
  std::vector<bool> states;
  fz_cookie cookie = {};
  bool stopped = false;
  // Set when an exception was caught in our own code. The content may run on after it, but
  // runContent then returns false whatever MuPDF reports.
  bool failed = false;

  std::vector<OcEntry> oc;
  // Innermost last, with the page's own resources at the bottom. Names of images and fonts are
  // looked up in the last entry, so it must match the content stream being run.
  std::vector<pdf_obj*> resources;
  // Filled at each Tf from the font dictionary and read by walkText, which prefers this name to
  // the one inside the font program.
  std::map<fz_font*, std::string> baseFonts;

  // MuPDF's own operators, saved before the hooks replace them. Each hook must call its original,
  // or the run processor would lose track of its state and draw nothing for that operator.
  decltype(pdf_processor::op_BDC) origBDC = nullptr;
  decltype(pdf_processor::op_BMC) origBMC = nullptr;
  decltype(pdf_processor::op_EMC) origEMC = nullptr;
  decltype(pdf_processor::op_Do_form) origDoForm = nullptr;
  decltype(pdf_processor::op_Do_image) origDoImage = nullptr;
  decltype(pdf_processor::op_Tf) origTf = nullptr;

  // element walk
  const PdfElementCallbacks* callbacks = nullptr;
  std::deque<std::unique_ptr<MuPath>> clipStore;  // every clip path lives for the whole walk
  std::vector<const MuPath*> clipStack;           // null entries: clips that are not paths
  // Above zero while a soft mask's content runs. That content shapes other drawing and is no
  // element of the page, so ignoring() suppresses it.
  int maskDepth = 0;
  int tileDepth = 0;
  PendingFill pending;
  const std::uint8_t* glyphColor = nullptr;  // the text's colour while an uncoloured Type 3 glyph runs
  bool inGlyph = false;                      // a Type 3 glyph's content is running (never nested)

  // text walk; during an element walk the text runs are kept instead, for a text walk that
  // follows (textSink)
  const PdfTextCallback* textCallback = nullptr;
  std::vector<std::unique_ptr<PDFText>>* textSink = nullptr;
  // Number handed to the text callback with the next run, counted from 0 over the whole walk.
  int textIndex = 0;
  fz_text* lastFillText = nullptr;  // kept, so no later text can take its address
};

thread_local WalkState* t_walk = nullptr;

// Both flags are needed: stopped silences our own callbacks at once, while the cookie makes MuPDF
// leave the content stream when it next looks at it.
void stop(WalkState& w) {
  w.stopped = true;
  w.cookie.abort = 1;
}

// An unknown layer (negative index) or one beyond the states counts as visible, so content is not
// reported hidden for want of information.
bool layerVisible(const WalkState& w, int index) {
  return index < 0 || static_cast<size_t>(index) >= w.states.size() || w.states[index];
}

// Resolves an OCG or OCMD into an entry: its name (an OCMD's first group) and visibility.
OcEntry ocEntryFor(WalkState& w, pdf_obj* oc) {
  OcEntry entry;
  entry.isOc = true;
  fz_context* ctx = w.ctx;
  bool isOcmd = false;
  int num = 0;
  pdf_obj* ocgs = nullptr;
  const char* policy = nullptr;
  muTry(ctx, [&] {
    num = pdf_to_num(ctx, oc);
    isOcmd = pdf_name_eq(ctx, pdf_dict_get(ctx, oc, PDF_NAME(Type)), PDF_NAME(OCMD));
    if (isOcmd) {
      ocgs = pdf_dict_get(ctx, oc, PDF_NAME(OCGs));
      policy = pdf_to_name(ctx, pdf_dict_get(ctx, oc, PDF_NAME(P)));
    }
  });
  const auto& infos = w.doc->layerInfos();
  // A plain group takes its name and state directly. One the document does not list gets an empty
  // name and stays visible.
  if (!isOcmd) {
    const int index = w.doc->layerIndexOf(num);
    if (index >= 0) entry.name = infos[index].name;
    entry.visible = layerVisible(w, index);
    return entry;
  }
  int len = 0;
  bool single = false;
  muTry(ctx, [&] {
    single = pdf_is_dict(ctx, ocgs);
    len = single ? 1 : pdf_array_len(ctx, ocgs);
  });
  int on = 0, total = 0;
  for (int i = 0; i < std::min(len, 1000); ++i) {
    int n = 0;
    muTry(ctx, [&] { n = pdf_to_num(ctx, single ? ocgs : pdf_array_get(ctx, ocgs, i)); });
    const int index = w.doc->layerIndexOf(n);
    // Unlisted groups count neither in total nor in on, so they cannot tip AllOn or AnyOff. If no
    // listed group remains, the entry is visible.
    if (index < 0) continue;
    if (entry.name.empty()) entry.name = infos[index].name;
    ++total;
    if (layerVisible(w, index)) ++on;
  }
  // A missing policy counts as AnyOn, and so does an unknown one through the last branch. With
  // three listed groups of which two are on: AllOn is false (2 of 3), AnyOff true (2 < 3), AllOff
  // false, AnyOn true.
  const std::string p = policy && *policy ? policy : "AnyOn";
  if (total == 0)
    entry.visible = true;
  else if (p == "AllOn")
    entry.visible = on == total;
  else if (p == "AnyOff")
    entry.visible = on < total;
  else if (p == "AllOff")
    entry.visible = on == 0;
  else
    entry.visible = on > 0;
  return entry;
}

void pushOc(WalkState& w, OcEntry entry) {
  if (w.oc.size() < kMaxStack) w.oc.push_back(std::move(entry));
}

// Looks the name up in the innermost resources and also gives the object's /OC. Both results are
// borrowed from the document, and both are null when the name is not found or MuPDF raises an
// error.
pdf_obj* lookupXObject(WalkState& w, const char* name, pdf_obj** oc) {
  pdf_obj* x = nullptr;
  *oc = nullptr;
  if (w.resources.empty() || !name) return nullptr;
  pdf_obj* res = w.resources.back();
  muTry(w.ctx, [&] {
    x = pdf_dict_gets(w.ctx, pdf_dict_get(w.ctx, res, PDF_NAME(XObject)), name);
    *oc = pdf_dict_get(w.ctx, x, PDF_NAME(OC));
  });
  return x;
}

// The current element's layer name (innermost /OC) and visibility (every enclosing /OC).
void currentLayer(const WalkState& w, std::u16string& name, bool& visible) {
  name.clear();
  visible = true;
  bool named = false;
  for (auto it = w.oc.rbegin(); it != w.oc.rend(); ++it) {
    if (!it->isOc) continue;
    if (!named) {
      name = it->name;
      named = true;
    }
    if (!it->visible) visible = false;
  }
}

void flushPending(WalkState& w);

// ---------------------------------------------------------------------------------------------
// Processor hooks. Each calls MuPDF's own operator last, with no object that needs a destructor
// alive in its frame, so an error inside MuPDF unwinds nothing of ours. A fill held back to
// meet its stroke is delivered before a marked-content group or form opens or closes, so it
// keeps the layer it was drawn on.

void prepareBDC(WalkState& w, const char* tag, pdf_obj* cooked) {
  // Must come before the push: makePath reads the layer stack at delivery, so a fill flushed later
  // would get the layer of the group just opening.
  flushPending(w);
  try {
    if (tag && std::string(tag) == "OC" && cooked)
      pushOc(w, ocEntryFor(w, cooked));
    else
      pushOc(w, OcEntry{});
  } catch (...) {
    // MuPDF is C and leaves its functions by longjmp, so a C++ exception must not pass through its
    // frames. It is noted here and the content runs on.
    w.failed = true;
  }
}

// raw is the operand as written; cooked is the property list after a name was looked up in the
// resources, which is what ocEntryFor needs.
void hookBDC(fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj* raw, pdf_obj* cooked) {
  WalkState* w = t_walk;
  prepareBDC(*w, tag, cooked);
  w->origBDC(ctx, proc, tag, raw, cooked);
}

// BMC has no properties, but the same EMC closes it as closes a BDC, so it has to push an entry
// too. The null tag makes that a plain one.
void hookBMC(fz_context* ctx, pdf_processor* proc, const char* tag) {
  WalkState* w = t_walk;
  prepareBDC(*w, nullptr, nullptr);
  w->origBMC(ctx, proc, tag);
}

void hookEMC(fz_context* ctx, pdf_processor* proc) {
  WalkState* w = t_walk;
  // Flushed before the pop, so that the waiting fill still sees the group it was drawn in. An EMC
  // without a matching opening finds the stack empty and is merely passed on.
  flushPending(*w);
  if (!w->oc.empty()) w->oc.pop_back();
  w->origEMC(ctx, proc);
}

void prepareXObject(WalkState& w, pdf_obj* oc, pdf_obj* resources, size_t& ocDepth, size_t& resDepth) {
  flushPending(w);
  // The depths are taken before anything is pushed, so finishXObject can cut both stacks back to
  // where they were without knowing what was added here.
  ocDepth = w.oc.size();
  resDepth = w.resources.size();
  try {
    if (oc) pushOc(w, ocEntryFor(w, oc));
    if (resources && w.resources.size() < kMaxStack) w.resources.push_back(resources);
  } catch (...) {
    w.failed = true;
  }
}

void finishXObject(WalkState& w, size_t ocDepth, size_t resDepth) {
  flushPending(w);
  // Cutting to the saved depth also removes groups that the form opened and did not close; a
  // single pop would leave them over the rest of the page. The size test keeps resize from adding
  // entries when the form closed more than it opened.
  if (w.oc.size() > ocDepth) w.oc.resize(ocDepth);
  if (w.resources.size() > resDepth) w.resources.resize(resDepth);
}

void hookDoForm(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form, pdf_obj* pageRes) {
  WalkState* w = t_walk;
  pdf_obj* oc = nullptr;
  pdf_obj* res = nullptr;
  muTry(ctx, [&] {
    oc = pdf_dict_get(ctx, form, PDF_NAME(OC));
    res = pdf_dict_get(ctx, form, PDF_NAME(Resources));
  });
  // A form without resources of its own looks its names up in those of the content that calls it.
  if (!res && !w->resources.empty()) res = w->resources.back();
  size_t ocDepth = 0, resDepth = 0;
  prepareXObject(*w, oc, res, ocDepth, resDepth);
  w->origDoForm(ctx, proc, name, form, pageRes);
  finishXObject(*w, ocDepth, resDepth);
}

// MuPDF hands over the loaded image, not its dictionary, so the /OC entry has to be found again by
// name in the current resources. An image brings no resources, hence the null.
void hookDoImage(fz_context* ctx, pdf_processor* proc, const char* name, fz_image* image) {
  WalkState* w = t_walk;
  pdf_obj* oc = nullptr;
  lookupXObject(*w, name, &oc);
  size_t ocDepth = 0, resDepth = 0;
  prepareXObject(*w, oc, nullptr, ocDepth, resDepth);
  w->origDoImage(ctx, proc, name, image);
  finishXObject(*w, ocDepth, resDepth);
}

void rememberBaseFont(WalkState& w, const char* name, pdf_font_desc* font) {
  // Type 3 and other fonts may lack a BaseFont; they add nothing to the map, and walkText then
  // asks MuPDF for the name.
  if (!font || !font->font || w.resources.empty() || !name) return;
  const char* base = nullptr;
  pdf_obj* res = w.resources.back();
  muTry(w.ctx, [&] {
    pdf_obj* dict = pdf_dict_gets(w.ctx, pdf_dict_get(w.ctx, res, PDF_NAME(Font)), name);
    base = pdf_to_name(w.ctx, pdf_dict_get(w.ctx, dict, PDF_NAME(BaseFont)));
  });
  try {
    // Assignment means that the latest dictionary wins when two share one fz_font. An exception is
    // swallowed without marking the walk failed, since losing the entry costs only the preferred
    // name.
    if (base && *base && w.baseFonts.size() < kMaxStack) w.baseFonts[font->font] = base;
  } catch (...) {
  }
}

void hookTf(fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* font, float size) {
  WalkState* w = t_walk;
  rememberBaseFont(*w, name, font);
  w->origTf(ctx, proc, name, font, size);
}

// ---------------------------------------------------------------------------------------------
// Conversions

void toRgbBytes(fz_context* ctx, fz_colorspace* cs, const float* color, fz_color_params params,
                std::uint8_t out[3]) {
  // Stays black when there is no colour space or colour, or when the conversion fails.
  float rgb[3] = {0, 0, 0};
  if (cs && color)
    muTry(ctx, [&] { fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params); });
  for (int i = 0; i < 3; ++i) {
    const float v = std::clamp(rgb[i], 0.0f, 1.0f);
    // Pure red (1, 0, 0) becomes the bytes 0, 0, 255, and a component of 0.5 gives 127.5, rounded
    // to 128. Users of these bytes must keep to this order.
    out[2 - i] = static_cast<std::uint8_t>(std::lround(v * 255.0f));  // blue, green, red
  }
}

// Collects what fz_walk_path reports. The current point is tracked because quadratic curves and
// curves of the v kind are given relative to it, while the result holds full cubic curves.
struct PathBuilder {
  MuPath* path;
  float cx = 0, cy = 0;
  bool ok = true;
  void add(std::int32_t op, std::initializer_list<double> values) {
    try {
      path->m_ops.push_back(op);
      path->m_coords.insert(path->m_coords.end(), values);
    } catch (...) {
      // An exception must not pass through fz_walk_path, so the failure is kept here and makePath
      // marks the walk failed.
      ok = false;
    }
  }
};

void walkMove(fz_context*, void* arg, float x, float y) {
  auto* b = static_cast<PathBuilder*>(arg);
  b->add(kPathMoveTo, {x, y});
  b->cx = x, b->cy = y;
}
void walkLine(fz_context*, void* arg, float x, float y) {
  auto* b = static_cast<PathBuilder*>(arg);
  b->add(kPathLineTo, {x, y});
  b->cx = x, b->cy = y;
}
void walkCurve(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3, float y3) {
  auto* b = static_cast<PathBuilder*>(arg);
  b->add(kPathCurveTo, {x1, y1, x2, y2, x3, y3});
  b->cx = x3, b->cy = y3;
}
void walkClose(fz_context*, void* arg) {
  static_cast<PathBuilder*>(arg)->add(kPathClose, {});
}
void walkQuad(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
  auto* b = static_cast<PathBuilder*>(arg);
  const double x0 = b->cx, y0 = b->cy;
  // Raises the quadratic curve to a cubic of the same shape: each control point lies two thirds of
  // the way from an end to the quadratic control. From (0, 0) with control (3, 3) to (6, 0), the
  // controls become (2, 2) and (4, 2).
  b->add(kPathCurveTo, {x0 + 2.0 / 3 * (x1 - x0), y0 + 2.0 / 3 * (y1 - y0), x2 + 2.0 / 3 * (x1 - x2),
                        y2 + 2.0 / 3 * (y1 - y2), x2, y2});
  b->cx = x2, b->cy = y2;
}
void walkCurveV(fz_context*, void* arg, float x2, float y2, float x3, float y3) {
  auto* b = static_cast<PathBuilder*>(arg);
  // In a v curve the first control point is the current point, which the call does not pass.
  b->add(kPathCurveTo, {b->cx, b->cy, x2, y2, x3, y3});
  b->cx = x3, b->cy = y3;
}
void walkCurveY(fz_context*, void* arg, float x1, float y1, float x3, float y3) {
  auto* b = static_cast<PathBuilder*>(arg);
  // In a y curve the second control point coincides with the end, so x3, y3 is stored twice.
  b->add(kPathCurveTo, {x1, y1, x3, y3, x3, y3});
  b->cx = x3, b->cy = y3;
}
void walkRect(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
  auto* b = static_cast<PathBuilder*>(arg);
  // MuPDF gives two corners; the path stores a corner with width and height. Corners (10, 20) and
  // (40, 60) become 10, 20, 30, 40. The subtraction is done in double to keep float rounding out
  // of the size.
  b->add(kPathRectangle, {x1, y1, static_cast<double>(x2) - x1, static_cast<double>(y2) - y1});
  b->cx = x1, b->cy = y1;
}

// Filled by position, so the order must be that of fz_path_walker. The last four entries are
// optional in MuPDF, which would otherwise break those segments down; with them a rectangle
// arrives as one operator.
const fz_path_walker kWalker = {walkMove, walkLine,   walkCurve,  walkClose,
                                walkQuad, walkCurveV, walkCurveY, walkRect};

std::optional<PDFRect> boundsOf(const fz_rect& r) {
  // Lines have bounds of zero height or width; only inverted or infinite rectangles are none.
  if (r.x0 > r.x1 || r.y0 > r.y1 || fz_is_infinite_rect(r)) return std::nullopt;
  return PDFRect(r.x0, r.y0, r.x1, r.y1);
}

// A drawn path carries the clip stack it is drawn under; a clip path carries none (it lives for
// the whole walk, and a copy of the stack in each of many nested clips would grow as its square).
std::unique_ptr<MuPath> makePath(WalkState& w, const fz_path* path, const fz_stroke_state* stroke,
                                 fz_matrix ctm, bool withClips = true) {
  auto p = std::make_unique<MuPath>();
  // The matrix is kept beside the coordinates instead of being applied to them, so line widths and
  // curves keep their own units.
  p->m_matrix = PDFMatrix(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f);
  PathBuilder builder{p.get()};
  fz_rect bounds = fz_empty_rect;
  muTry(w.ctx, [&] {
    fz_walk_path(w.ctx, path, &kWalker, &builder);
    // Bounds of the bare outline under the matrix. The null stroke state keeps MuPDF's miter
    // allowance out; the line width is added below.
    bounds = fz_bound_path(w.ctx, path, nullptr, ctm);
    if (stroke && bounds.x0 <= bounds.x1 && bounds.y0 <= bounds.y1) {
      // Half the line width around the outline (MuPDF's stroke bounds allow for every miter).
      const float half = 0.5f * std::max(stroke->linewidth, 0.0f) * fz_matrix_expansion(ctm);
      // A line width of 4 under a matrix that scales by 2 gives half = 0.5 * 4 * 2 = 4, so the box
      // grows by 4 on each side. A negative width counts as 0.
      bounds = fz_expand_rect(bounds, half);
    }
  });
  if (!builder.ok) w.failed = true;
  p->m_bounds = boundsOf(bounds);
  // Reads the layer stack as it stands now, not as it stood when the path was drawn. That is why
  // whatever changes the stack flushes the waiting fill first.
  currentLayer(w, p->m_layer, p->m_visible);
  if (withClips)
    for (const MuPath* clip : w.clipStack)
      if (clip) p->m_clips.push_back(clip);
  return p;
}

// The stroke's dash array into the style (an array longer than the style holds is dropped:
// the stroke then counts as solid).
void setDashes(PDFPathStyle& style, const fz_stroke_state* stroke) {
  if (!stroke || stroke->dash_len <= 0 || stroke->dash_len > PDFPathStyle::kMaxDashes) return;
  style.dashCount = stroke->dash_len;
  for (int i = 0; i < stroke->dash_len; ++i) style.dashes[i] = stroke->dash_list[i];
  style.dashPhase = stroke->dash_phase;
}

// True once the walk is stopped, and inside soft masks and pattern cells. Callbacks that keep a
// stack in step, such as the clips, still do their bookkeeping while this holds.
bool ignoring(const WalkState& w) {
  return w.stopped || w.maskDepth > 0 || w.tileDepth > 0;
}

void deliverPath(WalkState& w, MuPath& path) {
  if (!w.callbacks || !w.callbacks->onPath) return;
  try {
    // The path belongs to the caller of this function and is destroyed soon after, so the callback
    // must not keep the pointer. Returning false ends the walk.
    if (!w.callbacks->onPath(&path)) stop(w);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
}

// An element reported to a counting walk: no object is built.
template <class T>
void countElement(WalkState& w, const std::function<bool(T*)>& callback) {
  if (!callback) return;
  try {
    // The null pointer stands for the element, so a callback used with countOnly must not
    // dereference it. Its return value still stops the walk.
    if (!callback(nullptr)) stop(w);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
}

// A fill waits one call: a stroke of the same path that follows it makes one filled and
// stroked path (the B operators), anything else delivers it as a fill.
void flushPending(WalkState& w, const fz_stroke_state* stroke, const std::uint8_t* strokeColor,
                  float strokeAlpha) {
  PendingFill fill = w.pending;
  // Cleared before delivery, so that the fill cannot be found and its path dropped a second time
  // by anything that runs meanwhile.
  w.pending = PendingFill{};
  if (!fill.path) return;
  if (!w.stopped && w.callbacks && w.callbacks->countOnly) {
    countElement(w, w.callbacks->onPath);
  } else if (!w.stopped) {
    try {
      // The stroke goes in as well, so the bounds of a filled and stroked path include half the
      // line width.
      std::unique_ptr<MuPath> p = makePath(w, fill.path, stroke, fill.ctm);
      p->m_filled = true;
      p->m_evenOdd = fill.evenOdd;
      std::copy(fill.color, fill.color + 3, p->m_style.fillColor);
      p->m_style.fillOpacity = fill.alpha;
      p->m_style.hasFillOpacity = true;
      if (stroke) {
        p->m_style.isStroked = true;
        p->m_style.lineWidth = stroke->linewidth;
        std::copy(strokeColor, strokeColor + 3, p->m_style.strokeColor);
        p->m_style.strokeOpacity = strokeAlpha;
        setDashes(p->m_style, stroke);
      } else {
        // Without a stroke the stroke colour repeats the fill colour, while isStroked stays at its
        // default.
        std::copy(fill.color, fill.color + 3, p->m_style.strokeColor);
      }
      deliverPath(w, *p);
    } catch (...) {
      w.failed = true;
      stop(w);
    }
  }
  // Reached also when the walk is stopped, counting, or has caught an exception; it balances the
  // fz_keep_path in devFillPath.
  fz_drop_path(w.ctx, fill.path);
}

// The form for a fill that no stroke follows. Callbacks call it before their own work, so that
// elements reach the client in painting order and with the stacks they were drawn under.
void flushPending(WalkState& w) {
  flushPending(w, nullptr, nullptr, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Element device

void devFillPath(fz_context* ctx, fz_device*, const fz_path* path, int evenOdd, fz_matrix ctm,
                 fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  WalkState& w = *t_walk;
  flushPending(w);
  if (ignoring(w)) return;
  PendingFill fill;
  // The reference keeps the path alive after MuPDF drops it. It also means no new path can take
  // this address while the fill waits, on which the pointer comparison in devStrokePath relies.
  fill.path = fz_keep_path(ctx, path);
  fill.ctm = ctm;
  fill.evenOdd = evenOdd != 0;
  fill.alpha = alpha;
  toRgbBytes(ctx, cs, color, params, fill.color);
  // An uncoloured Type 3 glyph has no colour of its own, so the colour of the text that shows it
  // replaces the one MuPDF passes.
  if (w.glyphColor) std::copy(w.glyphColor, w.glyphColor + 3, fill.color);
  w.pending = fill;
}

void devStrokePath(fz_context* ctx, fz_device*, const fz_path* path, const fz_stroke_state* stroke,
                   fz_matrix ctm, fz_colorspace* cs, const float* color, float alpha,
                   fz_color_params params) {
  WalkState& w = *t_walk;
  std::uint8_t rgb[3];
  toRgbBytes(ctx, cs, color, params, rgb);
  if (w.glyphColor) std::copy(w.glyphColor, w.glyphColor + 3, rgb);
  // Same path object and bytewise the same matrix: this stroke belongs to the waiting fill, and
  // both go out as one element. An equal path in another object does not match and makes two
  // elements.
  if (w.pending.path == path && std::memcmp(&w.pending.ctm, &ctm, sizeof ctm) == 0) {
    flushPending(w, stroke, rgb, alpha);
    return;
  }
  flushPending(w);
  if (ignoring(w)) return;
  if (w.callbacks && w.callbacks->countOnly) {
    countElement(w, w.callbacks->onPath);
    return;
  }
  try {
    std::unique_ptr<MuPath> p = makePath(w, path, stroke, ctm);
    p->m_style.isStroked = true;
    p->m_style.lineWidth = stroke ? stroke->linewidth : 1.0;
    std::copy(rgb, rgb + 3, p->m_style.strokeColor);
    p->m_style.strokeOpacity = alpha;
    setDashes(p->m_style, stroke);
    deliverPath(w, *p);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
}

void pushClip(WalkState& w, const fz_path* path, const fz_stroke_state* stroke, fz_matrix ctm, bool evenOdd) {
  flushPending(w);
  try {
    // One entry is pushed for each clip call, even an ignored one, because a pop_clip will follow
    // for it. Leaving it out would make that pop remove an outer clip.
    const MuPath* entry = nullptr;
    if (path && !ignoring(w)) {
      std::unique_ptr<MuPath> p = makePath(w, path, stroke, ctm, false);
      p->m_clip = true;
      p->m_evenOdd = evenOdd;
      if (stroke) {
        p->m_style.isStroked = true;
        p->m_style.lineWidth = stroke->linewidth;
      }
      entry = p.get();
      // The store owns the clip until the walk ends, and delivered paths point at it after it is
      // popped from the stack. Moving the unique_ptr does not move the MuPath, so entry stays
      // valid.
      w.clipStore.push_back(std::move(p));
    }
    w.clipStack.push_back(entry);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
}

void devClipPath(fz_context*, fz_device*, const fz_path* path, int evenOdd, fz_matrix ctm, fz_rect) {
  pushClip(*t_walk, path, nullptr, ctm, evenOdd != 0);
}
void devClipStrokePath(fz_context*, fz_device*, const fz_path* path, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_rect) {
  pushClip(*t_walk, path, stroke, ctm, false);
}
// Glyph outlines used as a clip are not turned into a path; the null entry holds the place for the
// matching pop.
void devClipText(fz_context*, fz_device*, const fz_text*, fz_matrix, fz_rect) {
  pushClip(*t_walk, nullptr, nullptr, fz_identity, false);
}
void devClipStrokeText(fz_context*, fz_device*, const fz_text*, const fz_stroke_state*, fz_matrix, fz_rect) {
  pushClip(*t_walk, nullptr, nullptr, fz_identity, false);
}
// A soft-masked image arrives as clip-image-mask, fill-image, pop-clip: that clip is not a path.
void devClipImageMask(fz_context*, fz_device*, fz_image*, fz_matrix, fz_rect) {
  pushClip(*t_walk, nullptr, nullptr, fz_identity, false);
}
void devPopClip(fz_context*, fz_device*) {
  WalkState& w = *t_walk;
  // Flush first: the clips of the waiting fill are collected at delivery, and the one popped next
  // was still in force when it was drawn.
  flushPending(w);
  if (!w.clipStack.empty()) w.clipStack.pop_back();
}

void deliverImage(WalkState& w, fz_image* image, fz_matrix ctm, bool stencil, const std::uint8_t* color) {
  // Comes before the tests below, since a fill drawn earlier has to be delivered ahead of the
  // image even when the image itself is not.
  flushPending(w);
  if (ignoring(w) || !w.callbacks || !w.callbacks->onImage) return;
  if (w.callbacks->countOnly) {
    countElement(w, w.callbacks->onImage);
    return;
  }
  try {
    MuImage img(w.ctx, image);
    // MuPDF's image space puts the first row at y 0; PDF's unit square has it at y 1.
    img.m_matrix = PDFMatrix(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f) * PDFMatrix(1, 0, 0, -1, 0, 1);
    // The row flip in m_matrix maps the unit square onto itself, so the unflipped matrix gives the
    // same bounds.
    img.m_bounds = boundsOf(fz_transform_rect(fz_unit_rect, ctm));
    img.m_stencil = stencil;
    if (color) std::copy(color, color + 3, img.m_stencilColor);
    currentLayer(w, img.m_layer, img.m_visible);
    for (const MuPath* clip : w.clipStack)
      if (clip) img.m_clips.push_back(clip);
    if (!w.callbacks->onImage(&img)) stop(w);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
}

void devFillImage(fz_context*, fz_device*, fz_image* image, fz_matrix ctm, float, fz_color_params) {
  deliverImage(*t_walk, image, ctm, false, nullptr);
}
// A stencil has no colours of its own, so the current fill colour travels with it for getPixels to
// use.
void devFillImageMask(fz_context* ctx, fz_device*, fz_image* image, fz_matrix ctm, fz_colorspace* cs,
                      const float* color, float, fz_color_params params) {
  std::uint8_t rgb[3];
  toRgbBytes(ctx, cs, color, params, rgb);
  deliverImage(*t_walk, image, ctm, true, rgb);
}
void devBeginMask(fz_context*, fz_device*, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
  flushPending(*t_walk);
  ++t_walk->maskDepth;
}
void devEndMask(fz_context*, fz_device*) {
  WalkState& w = *t_walk;
  flushPending(w);
  if (w.maskDepth > 0) --w.maskDepth;
  // Without this entry the pop_clip that ends the masked content would take a real clip off the
  // stack.
  pushClip(w, nullptr, nullptr, fz_identity, false);  // the mask is popped like a clip
}
int devBeginTile(fz_context*, fz_device*, fz_rect, fz_rect, float, float, fz_matrix, int) {
  flushPending(*t_walk);
  ++t_walk->tileDepth;
  // Zero tells MuPDF that the tile is not cached, so it runs the cell's content between begin and
  // end, where tileDepth suppresses it.
  return 0;
}
void devEndTile(fz_context*, fz_device*) {
  flushPending(*t_walk);
  if (t_walk->tileDepth > 0) --t_walk->tileDepth;
}
// Serves for the end of a group and for closing the device; the latter delivers a fill that was
// the last thing drawn.
void devFlush(fz_context*, fz_device*) {
  flushPending(*t_walk);
}
// A shading is not delivered as an element, but it still ends the wait of the fill before it.
void devFillShade(fz_context*, fz_device*, fz_shade*, fz_matrix, float, fz_color_params) {
  flushPending(*t_walk);
}
void devBeginGroup(fz_context*, fz_device*, fz_rect, fz_colorspace*, int, int, int, float) {
  flushPending(*t_walk);
}

// ---------------------------------------------------------------------------------------------
// Text device

struct RunBuilder {
  MuText text;
  bool open = false;
  double sx = 0, sy = 0;  // start of the baseline
  double ex = 0, ey = 0;  // end of the baseline so far
  double ux = 0, uy = 0;  // unit vector along the baseline
  double vx = 0, vy = 0;  // the glyph's y axis (size and up direction)
  // Fractions of the y axis vector (vx, vy), which carries the size.
  double ascender = 0.8, descender = -0.2;
  fz_font* font = nullptr;
};

void finishRun(WalkState& w, RunBuilder& run) {
  if (!run.open) return;
  run.open = false;
  const double a = run.ascender, d = run.descender;
  // For size 10 upright text, v is (0, 10). A baseline from (100, 200) to (150, 200) with ascender
  // 0.8 and descender -0.2 gives lower corners at y 198 and upper ones at 208. Rotated text works
  // alike, since offsets follow v and not the page's y axis.
  double* q = run.text.m_quad;
  q[0] = run.ex + d * run.vx, q[1] = run.ey + d * run.vy;  // lower right
  q[2] = run.sx + d * run.vx, q[3] = run.sy + d * run.vy;  // lower left
  q[4] = run.ex + a * run.vx, q[5] = run.ey + a * run.vy;  // upper right
  q[6] = run.sx + a * run.vx, q[7] = run.sy + a * run.vy;  // upper left
  if (w.stopped) return;
  // Set during an element walk: the run is moved into the page's list for a later
  // processTextContent, and no text callback is involved.
  if (w.textSink) {
    try {
      w.textSink->push_back(std::make_unique<MuText>(std::move(run.text)));
    } catch (...) {
      w.failed = true;
      stop(w);
    }
    run.text = MuText();
    return;
  }
  if (!w.textCallback || !*w.textCallback) return;
  try {
    if (!(*w.textCallback)(&run.text, w.textIndex++)) stop(w);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
  // A fresh text object, or the next run's characters would be appended to this one's.
  run.text = MuText();
}

// A glyph's Unicode is text a reader can use: not missing, not a control, not the replacement
// character and not private use (where Type 3 emoji and symbol fonts put their glyphs).
bool readableCodePoint(int ucs) {
  // MuPDF gives -1 for a glyph without Unicode, which the first test catches together with tabs
  // and line breaks. A space (0x20) passes.
  if (ucs < 0x20 || ucs == 0x7F || (ucs >= 0x80 && ucs < 0xA0) || ucs == 0xFFFD || ucs > 0x10FFFF)
    return false;
  // Half a surrogate pair is no character, and appending it would make the UTF-16 text malformed.
  if (ucs >= 0xD800 && ucs <= 0xDFFF) return false;
  if (ucs >= 0xE000 && ucs <= 0xF8FF) return false;
  return ucs < 0xF0000;
}

fz_device* newElementDevice(fz_context* ctx);

// A glyph that has no readable Unicode is delivered as what it draws: a font glyph as its
// outline filled in the text's colour, a Type 3 glyph as its own content (an uncoloured one in
// the text's colour). Only the element walk delivers it; nothing while counting is built.
void deliverGlyphOutline(WalkState& w, fz_font* font, int gid, fz_matrix glyph, fz_matrix ctm,
                         const std::uint8_t color[3]) {
  // The text walk has no element callbacks, so it returns here; its unreadable glyphs just split
  // runs.
  if (!w.callbacks || ignoring(w)) return;
  fz_context* ctx = w.ctx;
  if (font->t3lists) {
    // Type 3 glyphs are indexed by a code of one byte. The inGlyph test ends recursion when a
    // glyph's content shows text in a Type 3 font, perhaps its own.
    if (gid < 0 || gid > 255 || w.inGlyph) return;
    // The mask flag marks a glyph that declares only a shape, to be painted in the text's colour.
    const bool uncoloured = font->t3flags && (font->t3flags[gid] & FZ_DEVFLAG_MASK);
    w.glyphColor = uncoloured ? color : nullptr;
    w.inGlyph = true;
    fz_device* dev = nullptr;
    // A glyph whose content cannot be run draws what it drew until then, as on the page.
    muTry(ctx, [&] {
      dev = newElementDevice(ctx);
      // The new device reports to the same walk state, so the glyph's paths get the current layer,
      // clips and callbacks. They arrive as separate paths, not as one element.
      fz_run_t3_glyph(ctx, font, gid, fz_concat(glyph, ctm), dev);
      fz_close_device(ctx, dev);
    });
    muTry(ctx, [&] { fz_drop_device(ctx, dev); });
    // When the glyph's content broke off, the device was never closed and its last fill may still
    // be waiting.
    flushPending(w);
    w.glyphColor = nullptr;
    w.inGlyph = false;
    return;
  }
  fz_path* path = nullptr;
  fz_rect box = fz_empty_rect;
  muTry(ctx, [&] {
    // The glyph matrix, holding size and position, is applied to the outline here, so makePath
    // gets just ctm as the path's matrix.
    path = fz_outline_glyph(ctx, font, gid, glyph);
    if (path) box = fz_bound_path(ctx, path, nullptr, ctm);
  });
  if (path && box.x0 < box.x1 && box.y0 < box.y1) {  // a blank glyph draws nothing
    if (w.callbacks->countOnly) {
      countElement(w, w.callbacks->onPath);
    } else {
      try {
        std::unique_ptr<MuPath> p = makePath(w, path, nullptr, ctm);
        p->m_filled = true;
        std::copy(color, color + 3, p->m_style.fillColor);
        std::copy(color, color + 3, p->m_style.strokeColor);
        p->m_style.fillOpacity = 1;
        p->m_style.hasFillOpacity = true;
        deliverPath(w, *p);
      } catch (...) {
        w.failed = true;
        stop(w);
      }
    }
  }
  fz_drop_path(ctx, path);
}

// Splits the spans of a text object into runs on one baseline and hands each to the callback.
void walkText(WalkState& w, const fz_text* text, fz_matrix ctm, const std::uint8_t color[3],
              bool invisible = false) {
  flushPending(w);
  if (ignoring(w) || !text) return;
  try {
    // Every run of the text object lies on the layer the object is drawn on.
    std::u16string layer;
    bool visible = true;
    currentLayer(w, layer, visible);
    // Lives outside the span loop, so a run can continue from one span into the next. It ends with
    // the text object at the latest.
    RunBuilder run;
    for (const fz_text_span* span = text->head; span && !w.stopped; span = span->next) {
      const fz_matrix trm = fz_concat(span->trm, ctm);
      // The second row of the matrix is the glyph's y axis on the page. Its length is the
      // effective font size, text and page scaling included.
      const double vx = trm.c, vy = trm.d;
      const double size = std::hypot(vx, vy);
      const double ulen = std::hypot(trm.a, trm.b);
      // A collapsed matrix has no baseline direction: ulen is divided by below, and the joining
      // tolerances are multiples of size.
      if (size <= 0 || ulen <= 0) continue;
      std::string fontName;
      auto known = w.baseFonts.find(span->font);
      if (known != w.baseFonts.end()) {
        fontName = known->second;
      } else {
        const char* n = nullptr;
        muTry(w.ctx, [&] { n = fz_font_name(w.ctx, span->font); });
        fontName = n ? n : "";
      }
      // Used when MuPDF raises an error for this font.
      float asc = 0.8f, desc = -0.2f;
      muTry(w.ctx, [&] {
        asc = fz_font_ascender(w.ctx, span->font);
        desc = fz_font_descender(w.ctx, span->font);
      });
      for (int i = 0; i < span->len && !w.stopped; ++i) {
        const fz_text_item& item = span->items[i];
        if (item.gid < 0) {  // further characters of the previous glyph
          // For a ligature glyph spelled "fi", the f comes with the glyph and the i with gid -1.
          // The i adds a character but does not move the run's end, as the advance was counted
          // with the glyph.
          if (run.open && readableCodePoint(item.ucs))
            TVQCore::appendUtf16(run.text.m_text, static_cast<char32_t>(item.ucs));
          continue;
        }
        if (!readableCodePoint(item.ucs)) {  // drawn, not spelled: the run ends before it
          finishRun(w, run);
          if (w.stopped) break;
          if (!invisible) {
            // The span's matrix carries the size and slant; each item brings its own position,
            // which replaces the translation.
            fz_matrix glyph = span->trm;
            glyph.e = item.x, glyph.f = item.y;
            deliverGlyphOutline(w, span->font, item.gid, glyph, ctm, color);
          }
          continue;
        }
        float adv = 0;
        muTry(w.ctx, [&] { adv = fz_advance_glyph(w.ctx, span->font, item.gid, span->wmode); });
        const fz_point o = fz_transform_point(fz_make_point(item.x, item.y), ctm);
        const double ox = o.x, oy = o.y;
        // The advance is a fraction of the font size, so scaling the glyph's x axis by it gives
        // the point where the next glyph is expected.
        const double endX = ox + adv * trm.a, endY = oy + adv * trm.b;
        bool joins = false;
        bool gap = false;
        // A run holds one font at one size and slant; a change in the y axis beyond rounding
        // starts a new one.
        if (run.open && run.font == span->font && std::fabs(run.vx - vx) < 1e-6 * size &&
            std::fabs(run.vy - vy) < 1e-6 * size) {
          const double dx = ox - run.ex, dy = oy - run.ey;
          // The offset from the expected point is split into a part along the baseline and a part
          // across it, so the limits hold at every rotation.
          const double along = dx * run.ux + dy * run.uy;
          const double across = -dx * run.uy + dy * run.ux;
          // At size 10 on the same baseline, a glyph 1 past the run's end joins directly, one 2
          // past joins with a space (2 > 1.5), and one 7 past starts a new run (7 > 6). Going back
          // by less than 3 still joins, which allows for kerning.
          joins = std::fabs(across) < 0.2 * size && along > -0.3 * size && along < 0.6 * size;
          gap = along > 0.15 * size;
        }
        if (!joins) {
          finishRun(w, run);
          if (w.stopped) break;
          run.open = true;
          run.font = span->font;
          run.sx = ox, run.sy = oy;
          run.ux = trm.a / ulen, run.uy = trm.b / ulen;
          run.vx = vx, run.vy = vy;
          run.ascender = asc, run.descender = desc;
          run.text.m_font.name = toUtf16(fontName);
          run.text.m_invisible = invisible;
          run.text.m_layer = layer;
          run.text.m_visible = visible;
          run.text.m_font.size = size;
          std::copy(color, color + 3, run.text.m_font.color);
        } else if (gap && !run.text.m_text.empty() && run.text.m_text.back() != u' ' && item.ucs != ' ') {
          // PDF text often moves instead of drawing a space. One is added only when neither
          // neighbour is a space already, so words are not parted twice.
          run.text.m_text += u' ';
        }
        TVQCore::appendUtf16(run.text.m_text, static_cast<char32_t>(item.ucs));
        run.ex = endX, run.ey = endY;
      }
    }
    finishRun(w, run);
  } catch (...) {
    w.failed = true;
    stop(w);
  }
}

void devFillText(fz_context* ctx, fz_device*, const fz_text* text, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float, fz_color_params params) {
  std::uint8_t rgb[3];
  toRgbBytes(ctx, cs, color, params, rgb);
  fz_drop_text(ctx, t_walk->lastFillText);
  // The reference is taken even when the text is ignored, so that devStrokeText can recognise the
  // stroke of the same object. A text that is filled and stroked is therefore reported with its
  // fill colour.
  t_walk->lastFillText = fz_keep_text(ctx, text);
  walkText(*t_walk, text, ctm, rgb);
}
void devStrokeText(fz_context* ctx, fz_device*, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float, fz_color_params params) {
  if (t_walk->lastFillText == text) return;  // fill and stroke of one text: reported once
  std::uint8_t rgb[3];
  toRgbBytes(ctx, cs, color, params, rgb);
  walkText(*t_walk, text, ctm, rgb);
}
// Text drawn with an invisible mode, such as the recognised text behind a scan. It is reported and
// marked invisible, with black as its colour, and its unreadable glyphs yield no outlines.
void devIgnoreText(fz_context*, fz_device*, const fz_text* text, fz_matrix ctm) {
  const std::uint8_t black[3] = {0, 0, 0};
  walkText(*t_walk, text, ctm, black, true);
}

// ---------------------------------------------------------------------------------------------
// Running a walk

struct WalkDevice {
  fz_device super;
};

fz_device* newElementDevice(fz_context* ctx) {
  auto* dev = fz_new_derived_device(ctx, WalkDevice);
  dev->super.fill_path = devFillPath;
  dev->super.stroke_path = devStrokePath;
  // The text runs are gathered on the way, so the text walk need not run the content again.
  dev->super.fill_text = devFillText;
  dev->super.stroke_text = devStrokeText;
  dev->super.ignore_text = devIgnoreText;
  dev->super.clip_path = devClipPath;
  dev->super.clip_stroke_path = devClipStrokePath;
  dev->super.clip_text = devClipText;
  dev->super.clip_stroke_text = devClipStrokeText;
  dev->super.clip_image_mask = devClipImageMask;
  dev->super.pop_clip = devPopClip;
  dev->super.fill_image = devFillImage;
  dev->super.fill_image_mask = devFillImageMask;
  dev->super.begin_mask = devBeginMask;
  dev->super.end_mask = devEndMask;
  dev->super.begin_tile = devBeginTile;
  dev->super.end_tile = devEndTile;
  dev->super.fill_shade = devFillShade;
  dev->super.begin_group = devBeginGroup;
  dev->super.end_group = devFlush;
  dev->super.close_device = devFlush;
  return &dev->super;
}

// Without path and image callbacks no fill ever waits here. Masks and tiles are still tracked,
// since walkText must skip the text inside them.
fz_device* newTextDevice(fz_context* ctx) {
  auto* dev = fz_new_derived_device(ctx, WalkDevice);
  dev->super.fill_text = devFillText;
  dev->super.stroke_text = devStrokeText;
  dev->super.ignore_text = devIgnoreText;
  dev->super.clip_path = devClipPath;
  dev->super.clip_stroke_path = devClipStrokePath;
  dev->super.clip_text = devClipText;
  dev->super.clip_stroke_text = devClipStrokeText;
  dev->super.clip_image_mask = devClipImageMask;
  dev->super.pop_clip = devPopClip;
  dev->super.begin_mask = devBeginMask;
  dev->super.end_mask = devEndMask;
  dev->super.begin_tile = devBeginTile;
  dev->super.end_tile = devEndTile;
  return &dev->super;
}

// Runs the page's content through the hooked run processor into the device.
bool runContent(WalkState& w, pdf_page* page, fz_device* (*makeDevice)(fz_context*)) {
  fz_context* ctx = w.ctx;
  pdf_obj* resources = nullptr;
  pdf_obj* contents = nullptr;
  muTry(ctx, [&] {
    resources = pdf_page_resources(ctx, page);
    contents = pdf_page_contents(ctx, page);
  });
  // The bottom of the resource stack, on which name look-ups outside forms rely. It goes in even
  // when null.
  w.resources.push_back(resources);
  // Put back at the end, so a callback that starts another walk on this thread finds the outer
  // walk unharmed afterwards.
  WalkState* saved = t_walk;
  t_walk = &w;
  fz_device* dev = nullptr;
  pdf_processor* proc = nullptr;
  const bool ok = muTry(ctx, [&] {
    dev = makeDevice(ctx);
    proc = pdf_new_run_processor(ctx, dev, fz_identity, "View", nullptr, nullptr, &w.cookie);
    // The originals are saved and replaced after the processor exists and before any content runs;
    // the hooks call the saved pointers without testing them.
    w.origBDC = proc->op_BDC, proc->op_BDC = hookBDC;
    w.origBMC = proc->op_BMC, proc->op_BMC = hookBMC;
    w.origEMC = proc->op_EMC, proc->op_EMC = hookEMC;
    w.origDoForm = proc->op_Do_form, proc->op_Do_form = hookDoForm;
    w.origDoImage = proc->op_Do_image, proc->op_Do_image = hookDoImage;
    w.origTf = proc->op_Tf, proc->op_Tf = hookTf;
    if (contents) pdf_process_contents(ctx, proc, w.doc->doc(), resources, contents, &w.cookie);
    // The processor is closed before the device, because closing it can still end clips on the
    // device.
    pdf_close_processor(ctx, proc);
    fz_close_device(ctx, dev);
  });
  // After an error the device was not closed, so the last fill may still be waiting and its path
  // reference has to be dropped.
  flushPending(w);
  muTry(ctx, [&] {
    pdf_drop_processor(ctx, proc);
    fz_drop_device(ctx, dev);
  });
  fz_drop_text(ctx, w.lastFillText);
  w.lastFillText = nullptr;
  t_walk = saved;
  // Stopping on the client's wish is no error, so the message is set only for a failure of MuPDF
  // itself.
  if (!ok && !w.stopped) {
    const std::string reason = lastError();
    setLastError("the page content could not be read: " + reason);
  }
  // A walk stopped by its callback counts as run here; both callers test w.stopped themselves and
  // then return false.
  return (ok || w.stopped) && !w.failed;
}

}  // namespace

bool MuPage::processElements(const PdfElementCallbacks& callbacks, const PDFLayerVisibility* visibility) {
  WalkState w;
  w.ctx = ctx();
  w.doc = &m_doc;
  // Used just for the visibility reported with each element. It differs from the states applied to
  // the document below, which decide what MuPDF runs.
  w.states = statesFor(visibility);
  w.callbacks = &callbacks;
  // Runs of an earlier walk go first, so a walk that fails cannot leave them behind as if they
  // were its own.
  m_textRuns.clear();
  m_textRunsKept = false;
  w.textSink = &m_textRuns;
  // Every layer on while walking: elements of hidden layers are delivered too.
  m_doc.applyLayerStates(std::vector<bool>(m_doc.layerInfos().size(), true));
  const bool ok = runContent(w, m_page, newElementDevice);
  // A whole walk under the document's own layer states holds every run the text walk would
  // find (it walks under those states); otherwise the text walk runs the content itself.
  m_textRunsKept = ok && !w.stopped && !visibility;
  // A broken-off walk has gathered part of the text, which must not pass for the whole.
  if (!m_textRunsKept) m_textRuns.clear();
  return ok && !w.stopped;
}

bool MuPage::processTextContent(const PdfTextCallback& callback) {
  if (m_textRunsKept) {
    // Kept runs serve one call; a later one runs the content again. Moving them into a local list
    // lets the callback start an element walk on this page, which clears m_textRuns, without
    // ending the runs being handed out.
    std::vector<std::unique_ptr<PDFText>> runs = std::move(m_textRuns);
    m_textRuns.clear();
    m_textRunsKept = false;
    for (size_t i = 0; i < runs.size(); ++i)
      if (callback && !callback(runs[i].get(), static_cast<int>(i))) return false;
    return true;
  }
  WalkState w;
  w.ctx = ctx();
  w.doc = &m_doc;
  w.states = m_doc.defaultStates();
  w.textCallback = &callback;
  m_doc.applyLayerStates(std::vector<bool>(m_doc.layerInfos().size(), true));
  const bool ok = runContent(w, m_page, newTextDevice);
  return ok && !w.stopped;
}

// ---------------------------------------------------------------------------------------------
// Image pixels

bool MuImage::getPixels(PDFImagePixels& out) const {
  out = PDFImagePixels();
  if (m_image->w <= 0 || m_image->h <= 0 ||
      static_cast<std::uint64_t>(m_image->w) * static_cast<std::uint64_t>(m_image->h) > kMaxImagePixels)
    return false;
  fz_context* ctx = m_ctx;
  fz_pixmap* pix = nullptr;
  fz_pixmap* rgb = nullptr;
  fz_pixmap* mask = nullptr;
  fz_pixmap* gray = nullptr;
  const bool ok = muTry(ctx, [&] {
    // The null arguments ask for the whole image with no target size, so it comes undivided. The
    // output takes its dimensions from this pixmap.
    pix = fz_get_pixmap_from_image(ctx, m_image, nullptr, nullptr, nullptr, nullptr);
    if (!m_stencil) {
      rgb = fz_convert_pixmap(ctx, pix, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
      if (m_image->mask) {
        mask = fz_get_pixmap_from_image(ctx, m_image->mask, nullptr, nullptr, nullptr, nullptr);
        // A mask of one component is used as it is. The extra reference gives gray a count of its
        // own, so both can be dropped below.
        gray = mask->n == 1 ? fz_keep_pixmap(ctx, mask)
                            : fz_convert_pixmap(ctx, mask, fz_device_gray(ctx), nullptr, nullptr,
                                                fz_default_color_params, 0);
      }
    }
  });
  bool done = false;
  if (ok && pix) {
    try {
      if (m_stencil) {
        // A stencil paints its colour where its samples are 0 (the default decode).
        out.width = pix->w, out.height = pix->h, out.channels = 4;
        out.data.resize(static_cast<size_t>(pix->w) * pix->h * 4);
        for (int y = 0; y < pix->h; ++y)
          for (int x = 0; x < pix->w; ++x) {
            const unsigned char s =
                pix->samples[static_cast<size_t>(y) * pix->stride + static_cast<size_t>(x) * pix->n];
            std::uint8_t* d = &out.data[(static_cast<size_t>(y) * pix->w + x) * 4];
            // Turns the stored blue, green, red into the red, green, blue order of the output.
            d[0] = m_stencilColor[2], d[1] = m_stencilColor[1], d[2] = m_stencilColor[0];
            d[3] = static_cast<std::uint8_t>(pix->n == 1 ? s : 255);
          }
        done = true;
      } else if (rgb) {
        fz_pixmap* alpha = gray;
        // A fourth channel is written when the image has a soft mask or its pixmap has alpha;
        // otherwise rows are packed at three bytes a pixel.
        const int channels = (alpha || rgb->alpha) ? 4 : 3;
        out.width = rgb->w, out.height = rgb->h, out.channels = channels;
        out.data.resize(static_cast<size_t>(rgb->w) * rgb->h * channels);
        for (int y = 0; y < rgb->h; ++y)
          for (int x = 0; x < rgb->w; ++x) {
            const unsigned char* s =
                rgb->samples + static_cast<size_t>(y) * rgb->stride + static_cast<size_t>(x) * rgb->n;
            std::uint8_t* d = &out.data[(static_cast<size_t>(y) * rgb->w + x) * channels];
            const unsigned a = rgb->alpha ? s[3] : 255;
            // Pixmaps with alpha are premultiplied and the output is not, so the colour is divided
            // back: 64 at alpha 128 gives 64 * 255 / 128 = 127. An alpha of 0 would divide by
            // zero, and 255 needs no change; the limit catches samples larger than their alpha.
            for (int k = 0; k < 3; ++k)
              d[k] = static_cast<std::uint8_t>(a == 255 || a == 0 ? s[k] : std::min(255u, s[k] * 255u / a));
            if (channels == 4) {
              unsigned m = a;
              if (alpha) {
                // the soft mask may have another size: sampled at the nearest position
                const size_t my = static_cast<size_t>(y) * alpha->h / rgb->h,
                             mx = static_cast<size_t>(x) * alpha->w / rgb->w;
                // With an image 100 wide and a mask 50 wide, column 99 reads mask column 99 * 50 /
                // 100 = 49, the last one, so the index stays inside the mask. The mask value then
                // scales the pixmap's own alpha.
                m = m * alpha->samples[my * alpha->stride + mx * alpha->n] / 255;
              }
              d[3] = static_cast<std::uint8_t>(m);
            }
          }
        done = true;
      }
    } catch (...) {
      done = false;
    }
  }
  // Declared outside muTry and dropped here on each path, failures included; fz_drop_pixmap
  // accepts null for those never made.
  fz_drop_pixmap(ctx, gray);
  fz_drop_pixmap(ctx, mask);
  fz_drop_pixmap(ctx, rgb);
  fz_drop_pixmap(ctx, pix);
  // A caller never sees partly filled pixels together with a false result.
  if (!done) out = PDFImagePixels();
  return done;
}

bool MuImage::writePNG(const std::u16string& path) const {
  PDFImagePixels px;
  // getPixels has limited the size and rejected empty images, so the pixmap below has valid
  // dimensions.
  if (path.empty() || !getPixels(px)) return false;
  const std::string utf8 = toUtf8(path);
  fz_context* ctx = m_ctx;
  fz_pixmap* pix = nullptr;
  const int alpha = px.channels == 4 ? 1 : 0;
  const bool ok = muTry(ctx, [&] {
    pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), px.width, px.height, nullptr, alpha);
    for (int y = 0; y < px.height; ++y) {
      unsigned char* d = pix->samples + static_cast<size_t>(y) * pix->stride;
      // The source rows are packed without padding, while the pixmap's rows are stride bytes
      // apart, so each row start is computed for both.
      const std::uint8_t* s = px.data.data() + static_cast<size_t>(y) * px.width * px.channels;
      for (int x = 0; x < px.width; ++x, d += pix->n, s += px.channels) {
        // pixmaps with alpha are premultiplied
        const unsigned a = alpha ? s[3] : 255;
        // The reverse of the division in getPixels: 200 at alpha 128 becomes 200 * 128 / 255 =
        // 100. With three channels a is 255 and the value is unchanged.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>(s[k] * a / 255);
        if (alpha) d[3] = s[3];
      }
    }
    // Still inside muTry, so a file that cannot be written makes the method return false; the
    // pixmap is dropped in either case.
    fz_save_pixmap_as_png(ctx, pix, utf8.c_str());
  });
  fz_drop_pixmap(ctx, pix);
  return ok;
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
