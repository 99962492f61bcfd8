// MuPDF-backed pages: boxes read from the page dictionary in points, the page matrix, /VP
// measures, the page's layers, annotations as extras, and rendering into a caller's 32-bit
// buffer over the pixels already there.
#include "pdf/mupdf_page.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "pdf/mupdf_bands.h"

namespace Brenmoor::Quarnix::PDFInterop::Mu {
namespace {

constexpr int kMaxMeasures = 1000;
constexpr int kMaxResourceVisits = 10000;
constexpr int kMaxResourceDepth = 16;
// With an abort callback a render is drawn in about kBands bands of kMinBandRows to
// kMaxBandRows rows for each thread that draws it (larger bands draw no faster, and keep the
// callback waiting longer).
constexpr int kBands = 8;
constexpr int kMinBandRows = 64;
constexpr int kMaxBandRows = 256;
constexpr std::uint64_t kMaxRenderPixels = 1ull << 30;
// Stripes drawn at once by the band helpers have at least this many rows.
constexpr int kMinStripeRows = 32;
// A render of at most this many pixels of a page not listed yet draws while it lists, showing
// its picture first after kReadingFirstShow and then every kReadingShowInterval.
constexpr std::uint64_t kReadingDrawPixels = 1ull << 20;
constexpr auto kReadingFirstShow = std::chrono::milliseconds(1);
constexpr auto kReadingShowInterval = std::chrono::milliseconds(20);

PDFMatrix fromFz(const fz_matrix& m) {
  return {m.a, m.b, m.c, m.d, m.e, m.f};
}

fz_matrix toFz(const PDFMatrix& m) {
  return fz_make_matrix(static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
                        static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f));
}

PDFRect rectOf(fz_context* ctx, pdf_obj* array, bool& present) {
  fz_rect r = fz_empty_rect;
  present = false;
  muTry(ctx, [&] {
    if (pdf_is_array(ctx, array) && pdf_array_len(ctx, array) == 4) {
      r = pdf_to_rect(ctx, array);
      present = true;
    }
  });
  return PDFRect(std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1));
}

// The OCGs an optional-content object (OCG or OCMD) names, as layer indices.
void addOcLayers(fz_context* ctx, const MuDocument& doc, pdf_obj* oc, std::set<int>& out) {
  pdf_obj* ocgs = nullptr;
  int num = 0;
  bool isOcmd = false;
  muTry(ctx, [&] {
    num = pdf_to_num(ctx, oc);
    isOcmd = pdf_name_eq(ctx, pdf_dict_get(ctx, oc, PDF_NAME(Type)), PDF_NAME(OCMD));
    if (isOcmd) ocgs = pdf_dict_get(ctx, oc, PDF_NAME(OCGs));
  });
  if (!isOcmd) {
    const int index = doc.layerIndexOf(num);
    if (index >= 0) out.insert(index);
    return;
  }
  int len = 0;
  bool single = false;
  muTry(ctx, [&] {
    single = pdf_is_dict(ctx, ocgs);
    len = single ? 1 : pdf_array_len(ctx, ocgs);
  });
  for (int i = 0; i < std::min(len, 1000); ++i) {
    int n = 0;
    muTry(ctx, [&] { n = pdf_to_num(ctx, single ? ocgs : pdf_array_get(ctx, ocgs, i)); });
    const int index = doc.layerIndexOf(n);
    if (index >= 0) out.insert(index);
  }
}

// Layers reachable from a resource dictionary: marked-content properties and XObjects with /OC,
// descending into form XObjects.
void scanResources(fz_context* ctx, const MuDocument& doc, pdf_obj* res, int depth, std::set<int>& visited,
                   std::set<int>& out) {
  if (!res || depth > kMaxResourceDepth || visited.size() > static_cast<size_t>(kMaxResourceVisits)) return;
  pdf_obj* props = nullptr;
  pdf_obj* xobjs = nullptr;
  int nProps = 0, nX = 0;
  muTry(ctx, [&] {
    props = pdf_dict_get(ctx, res, PDF_NAME(Properties));
    xobjs = pdf_dict_get(ctx, res, PDF_NAME(XObject));
    nProps = pdf_dict_len(ctx, props);
    nX = pdf_dict_len(ctx, xobjs);
  });
  for (int i = 0; i < std::min(nProps, kMaxResourceVisits); ++i) {
    pdf_obj* p = nullptr;
    muTry(ctx, [&] { p = pdf_dict_get_val(ctx, props, i); });
    if (p) addOcLayers(ctx, doc, p, out);
  }
  for (int i = 0; i < std::min(nX, kMaxResourceVisits); ++i) {
    pdf_obj* x = nullptr;
    pdf_obj* oc = nullptr;
    pdf_obj* sub = nullptr;
    int num = 0;
    bool isForm = false;
    muTry(ctx, [&] {
      x = pdf_dict_get_val(ctx, xobjs, i);
      num = pdf_to_num(ctx, x);
      oc = pdf_dict_get(ctx, x, PDF_NAME(OC));
      isForm = pdf_name_eq(ctx, pdf_dict_get(ctx, x, PDF_NAME(Subtype)), PDF_NAME(Form));
      if (isForm) sub = pdf_dict_get(ctx, x, PDF_NAME(Resources));
    });
    if (oc) addOcLayers(ctx, doc, oc, out);
    if (isForm && sub && (num == 0 || visited.insert(num).second))
      scanResources(ctx, doc, sub, depth + 1, visited, out);
  }
}

}  // namespace

MuPage::MuPage(MuDocument& doc, std::shared_ptr<ThreadContext> ctx, pdf_page* page, int number)
    : m_doc(doc), m_ctx(std::move(ctx)), m_page(page), m_number(number) {
  readBoxes();
}

MuPage::~MuPage() {
  dropDisplayList();
  m_addedExtras.clear();
  fz_drop_page(ctx(), &m_page->super);
}

void MuPage::readBoxes() {
  fz_context* c = ctx();
  pdf_obj* media = nullptr;
  pdf_obj* crop = nullptr;
  pdf_obj* unit = nullptr;
  int rotate = 0;
  muTry(c, [&] {
    media = pdf_dict_get_inheritable(c, m_page->obj, PDF_NAME(MediaBox));
    crop = pdf_dict_get_inheritable(c, m_page->obj, PDF_NAME(CropBox));
    unit = pdf_dict_get(c, m_page->obj, PDF_NAME(UserUnit));
    rotate = pdf_to_int(c, pdf_dict_get_inheritable(c, m_page->obj, PDF_NAME(Rotate)));
  });
  bool hasMedia = false, hasCrop = false;
  m_media = rectOf(c, media, hasMedia);
  if (!hasMedia || m_media.width() <= 0 || m_media.height() <= 0) m_media = PDFRect(0, 0, 612, 792);
  m_crop = rectOf(c, crop, hasCrop);
  if (hasCrop) {
    // What is shown is the crop box clipped to the media box.
    m_crop = PDFRect(
        std::max(m_crop.getLeft(), m_media.getLeft()), std::max(m_crop.getBottom(), m_media.getBottom()),
        std::min(m_crop.getRight(), m_media.getRight()), std::min(m_crop.getTop(), m_media.getTop()));
  }
  if (!hasCrop || m_crop.width() <= 0 || m_crop.height() <= 0) m_crop = m_media;
  float uu = 1.0f;
  muTry(c, [&] { uu = pdf_is_number(c, unit) ? pdf_to_real(c, unit) : 1.0f; });
  m_userUnit = (uu > 0 && std::isfinite(uu)) ? uu : 1.0;
  rotate %= 360;
  if (rotate < 0) rotate += 360;
  m_rotation = ((rotate + 45) / 90) % 4;
}

void MuPage::getPageMatrix(PDFMatrix& matrix, bool yDown) const {
  const PDFMatrix r = rotationMatrix(m_rotation);
  double xs[4] = {m_crop.getLeft(), m_crop.getRight(), m_crop.getRight(), m_crop.getLeft()};
  double ys[4] = {m_crop.getBottom(), m_crop.getBottom(), m_crop.getTop(), m_crop.getTop()};
  double minX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    r.Mult(xs[i], ys[i]);
    if (i == 0 || xs[i] < minX) minX = xs[i];
    if (i == 0 || ys[i] < minY) minY = ys[i];
    if (i == 0 || ys[i] > maxY) maxY = ys[i];
  }
  matrix = PDFMatrix::translate(-minX, -minY) * r;
  if (yDown) matrix = PDFMatrix(1, 0, 0, -1, 0, maxY - minY) * matrix;
}

std::pair<double, double> MuPage::size() const {
  const bool quarter = m_rotation == 1 || m_rotation == 3;
  const double w = m_crop.width(), h = m_crop.height();
  return quarter ? std::make_pair(w, h) : std::make_pair(h, w);
}

void MuPage::getMeasures(std::vector<PDFMeasure>& measures) const {
  measures.clear();
  fz_context* c = ctx();
  pdf_obj* vp = nullptr;
  int len = 0;
  muTry(c, [&] {
    vp = pdf_dict_gets(c, m_page->obj, "VP");
    len = pdf_array_len(c, vp);
  });
  for (int i = 0; i < std::min(len, kMaxMeasures); ++i) {
    PDFMeasure m;
    pdf_obj* entry = nullptr;
    pdf_obj* bbox = nullptr;
    const char* name = nullptr;
    bool rl = false, xOk = false, yOk = false, originOk = false;
    float x = 0, y = 0, ox = 0, oy = 0;
    muTry(c, [&] {
      entry = pdf_array_get(c, vp, i);
      bbox = pdf_dict_get(c, entry, PDF_NAME(BBox));
      pdf_obj* nameObj = pdf_dict_get(c, entry, PDF_NAME(Name));
      name = nameObj ? pdf_to_text_string(c, nameObj) : nullptr;
      pdf_obj* measure = pdf_dict_gets(c, entry, "Measure");
      if (!pdf_is_dict(c, measure)) return;
      pdf_obj* subtype = pdf_dict_get(c, measure, PDF_NAME(Subtype));
      rl = !subtype || pdf_name_eq(c, subtype, PDF_NAME(RL));
      pdf_obj* cx = pdf_dict_get(c, pdf_array_get(c, pdf_dict_gets(c, measure, "X"), 0), PDF_NAME(C));
      pdf_obj* cy = pdf_dict_get(c, pdf_array_get(c, pdf_dict_gets(c, measure, "Y"), 0), PDF_NAME(C));
      pdf_obj* origin = pdf_dict_get(c, measure, PDF_NAME(O));
      if (pdf_is_number(c, cx)) {
        x = pdf_to_real(c, cx);
        xOk = true;
      }
      if (pdf_is_number(c, cy)) {
        y = pdf_to_real(c, cy);
        yOk = true;
      }
      if (pdf_array_len(c, origin) == 2) {
        ox = pdf_array_get_real(c, origin, 0);
        oy = pdf_array_get_real(c, origin, 1);
        originOk = true;
      }
    });
    bool hasBox = false;
    m.bbox = rectOf(c, bbox, hasBox);
    if (name) m.name = toUtf16(name);
    m.valid = rl && xOk && x > 0 && std::isfinite(x);
    m.scale = xOk ? x : 0.0;
    m.hasYScale = yOk && y > 0 && std::isfinite(y);
    m.yScale = m.hasYScale ? y : 0.0;
    m.hasOrigin = originOk;
    m.originX = ox;
    m.originY = oy;
    measures.push_back(std::move(m));
  }
}

void MuPage::getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const {
  layers.clear();
  pdf_obj* res = nullptr;
  muTry(ctx(), [&] { res = pdf_page_resources(ctx(), m_page); });
  std::set<int> visited, found;
  scanResources(ctx(), m_doc, res, 0, visited, found);
  const auto& infos = m_doc.layerInfos();
  for (int index : found) layers.push_back(std::make_unique<MuLayer>(index, infos[index].name));
}

int MuPage::extrasCount() const {
  int n = 0;
  muTry(ctx(), [&] {
    for (pdf_annot* a = pdf_first_annot(ctx(), m_page); a && n < INT_MAX - 1; a = pdf_next_annot(ctx(), a))
      ++n;
  });
  return n + static_cast<int>(m_addedExtras.size());
}

std::unique_ptr<PDFExtra> MuPage::getExtra(int index) const {
  if (index < 0) return nullptr;
  pdf_annot* found = nullptr;
  int n = 0;
  muTry(ctx(), [&] {
    for (pdf_annot* a = pdf_first_annot(ctx(), m_page); a; a = pdf_next_annot(ctx(), a), ++n)
      if (n == index) {
        found = a;
        break;
      }
  });
  if (found) return std::make_unique<MuExtra>(ctx(), found);
  const size_t added = static_cast<size_t>(index - n);
  if (index >= n && added < m_addedExtras.size())
    return std::make_unique<MuExtra>(ctx(), m_addedExtras[added]->annot());
  return nullptr;
}

bool MuPage::addExtra(const PDFExtra& extra) {
  const auto* mu = dynamic_cast<const MuExtra*>(&extra);
  if (!mu || mu->document() != m_doc.doc()) return false;
  m_addedExtras.push_back(std::make_unique<MuExtra>(ctx(), mu->annot()));
  dropDisplayList();
  return true;
}

std::vector<bool> MuPage::statesFor(const PDFLayerVisibility* visibility) const {
  const auto* mu = dynamic_cast<const MuVisibility*>(visibility);
  return mu ? mu->states() : m_doc.defaultStates();
}

namespace {

// Copies the colour bytes of rows [y0, y0 + rows) between the caller's 32-bit pixels and a
// pixmap of three bytes per pixel whose first row is y0; alpha bytes are never touched.
void pixelsToPixmap(const std::uint32_t* pixels, int width, fz_pixmap* pix, int y0, int rows) {
  for (int r = 0; r < rows; ++r) {
    const std::uint32_t* src = pixels + static_cast<size_t>(y0 + r) * width;
    unsigned char* dst = pix->samples + static_cast<size_t>(r) * pix->stride;
    // Four bytes stored a pixel, the fourth overwritten by the next pixel's first.
    int x = 0;
    for (; x + 1 < width; ++x, dst += 3) std::memcpy(dst, src + x, 4);
    if (x < width) std::memcpy(dst, src + x, 3);
  }
}
void pixmapToPixels(const fz_pixmap* pix, std::uint32_t* pixels, int width, int y0, int rows) {
  for (int r = 0; r < rows; ++r) {
    std::uint32_t* dst = pixels + static_cast<size_t>(y0 + r) * width;
    const unsigned char* src = pix->samples + static_cast<size_t>(r) * pix->stride;
    int x = 0;
    for (; x + 1 < width; ++x, src += 3) {
      std::uint32_t v;
      std::memcpy(&v, src, 4);
      dst[x] = (dst[x] & 0xFF000000u) | (v & 0x00FFFFFFu);
    }
    if (x < width) {
      std::uint32_t v = dst[x];
      std::memcpy(&v, src, 3);
      dst[x] = v;
    }
  }
}

// Draws rows [top, top + rows) of the listing over the caller's pixels in one pass; false when
// MuPDF failed.
bool drawStripe(fz_context* ctx, fz_display_list* list, fz_matrix ctm, fz_colorspace* cs,
                std::uint32_t* pixels, int width, int top, int rows) {
  fz_pixmap* pix = nullptr;
  const fz_irect band = {0, top, width, top + rows};
  if (!muTry(ctx, [&] { pix = fz_new_pixmap_with_bbox(ctx, cs, band, nullptr, 0); }) || !pix) return false;
  pixelsToPixmap(pixels, width, pix, top, rows);
  fz_device* dev = nullptr;
  const fz_rect area = fz_rect_from_irect(band);
  const bool drawn = muTry(ctx, [&] {
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    fz_run_display_list(ctx, list, dev, ctm, area, nullptr);
    fz_close_device(ctx, dev);
  });
  fz_drop_device(ctx, dev);
  if (drawn) pixmapToPixels(pix, pixels, width, top, rows);
  fz_drop_pixmap(ctx, pix);
  return drawn;
}

// Draws rows [y0, y0 + rows) in stripes drawn at once by the band helpers; false when MuPDF
// failed.
bool drawRows(fz_context* c, fz_display_list* list, fz_matrix ctm, fz_colorspace* cs, std::uint32_t* pixels,
              int width, int y0, int rows) {
  const int stripes = std::clamp(rows / kMinStripeRows, 1, static_cast<int>(bandThreads()));
  const int stripeRows = (rows + stripes - 1) / stripes;
  std::vector<char> ok(static_cast<size_t>(stripes), 0);
  runBandJobs(c, stripes, [&](fz_context* ctx, int i) {
    const int top = y0 + i * stripeRows;
    const int n = std::min(stripeRows, y0 + rows - top);
    ok[static_cast<size_t>(i)] = n <= 0 || drawStripe(ctx, list, ctm, cs, pixels, width, top, n);
  });
  return std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
}

bool pollAbort(const PdfAbortCallback& abort) {
  try {
    return abort && abort();
  } catch (...) {
    return true;
  }
}

// The reading draw's state, seen by the reading device's progress calls.
struct ReadingShow {
  fz_pixmap* pix = nullptr;
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  const PdfAbortCallback* abort = nullptr;
  fz_cookie* cookie = nullptr;
  std::chrono::steady_clock::time_point next;
  bool aborted = false;
};

// Between objects of a reading draw: from time to time the picture so far goes into the
// caller's pixels and the abort callback is polled (the caller may show the picture then).
bool readingProgress(void* opaque) {
  auto* show = static_cast<ReadingShow*>(opaque);
  const auto now = std::chrono::steady_clock::now();
  if (now < show->next) return false;
  show->next = now + kReadingShowInterval;
  pixmapToPixels(show->pix, show->pixels, show->width, 0, show->height);
  if (!pollAbort(*show->abort)) return false;
  show->aborted = true;
  show->cookie->abort = 1;
  return true;
}

}  // namespace

int MuPage::render(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix, bool displayOrder,
                   bool printUsage, bool leaveOutExtras, const PDFLayerVisibility* visibility,
                   const PdfAbortCallback& abort, const std::set<std::u16string>& hiddenLayerNames) {
  return renderWithRows(pixels, width, height, matrix, displayOrder, printUsage, leaveOutExtras, visibility,
                        abort, {}, hiddenLayerNames);
}

int MuPage::renderWithRows(std::uint32_t* pixels, int width, int height, const PDFMatrix& matrix,
                           bool displayOrder, bool printUsage, bool leaveOutExtras,
                           const PDFLayerVisibility* visibility, const PdfAbortCallback& abort,
                           const PdfRowsCallback& rowsDone,
                           const std::set<std::u16string>& hiddenLayerNames) {
  if (!pixels || width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxRenderPixels)
    return kRenderBadArguments;
  fz_context* c = ctx();

  std::vector<bool> states = statesFor(visibility);
  const auto& infos = m_doc.layerInfos();
  for (size_t i = 0; i < infos.size() && i < states.size(); ++i)
    if (hiddenLayerNames.count(infos[i].name)) states[i] = false;
  m_doc.applyLayerStates(states);

  // The caller's matrix maps user space to pixels; the listing is in MuPDF's own page space
  // (its page transform, user unit included), so it is drawn with a matrix that undoes that
  // transform inside the caller's: the arithmetic is the same as mutool's.
  fz_matrix pageCtm = fz_identity;
  muTry(c, [&] { pdf_page_transform(c, m_page, nullptr, &pageCtm); });
  const fz_matrix ctm = toFz(matrix * fromFz(pageCtm).Inverse());
  fz_colorspace* cs = displayOrder ? fz_device_bgr(c) : fz_device_rgb(c);

  if (pollAbort(abort)) return kRenderAborted;
  // A small render with an abort callback draws object by object and shows its picture so far
  // at the polls: while it lists a page not listed yet, or from the listing kept.
  if (abort && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kReadingDrawPixels) {
    fz_pixmap* pix = nullptr;
    if (!muTry(
            c,
            [&] { pix = fz_new_pixmap_with_bbox(c, cs, fz_make_irect(0, 0, width, height), nullptr, 0); }) ||
        !pix)
      return kRenderFailed;
    pixelsToPixmap(pixels, width, pix, 0, height);
    fz_device* draw = nullptr;
    muTry(c, [&] { draw = fz_new_draw_device(c, ctm, pix); });
    fz_cookie cookie = {};
    ReadingShow show;
    show.pix = pix, show.pixels = pixels, show.width = width, show.height = height, show.abort = &abort;
    show.cookie = &cookie;
    show.next = std::chrono::steady_clock::now() + kReadingFirstShow;
    fz_display_list* list = nullptr;
    if (draw && hasDisplayList(states, leaveOutExtras, printUsage)) {
      list = m_list;
      fz_device* progress = nullptr;
      if (!muTry(c, [&] {
            progress = newReadingDevice(c, nullptr, draw, readingProgress, &show);
            fz_run_display_list(c, list, progress, fz_identity, fz_infinite_rect, &cookie);
            fz_close_device(c, progress);
          }))
        list = nullptr;
      fz_drop_device(c, progress);
    } else if (draw) {
      list = displayList(states, leaveOutExtras, printUsage, draw, &show, &cookie);
    }
    fz_drop_device(c, draw);
    int status = show.aborted ? kRenderAborted : list ? kRenderOk : kRenderFailed;
    if (status == kRenderOk) pixmapToPixels(pix, pixels, width, 0, height);
    fz_drop_pixmap(c, pix);
    if (status == kRenderOk && rowsDone) rowsDone(height);
    return status;
  }

  // Drawn in one pass without an abort callback (pixel for pixel what mutool draws); with one,
  // band by band into the caller's buffer, so the buffer fills progressively and the callback
  // is polled between bands. Each band is drawn in stripes at once by the band helpers (a
  // stripe's edge may shade a few pixels otherwise than one pass), and each stripe draws only
  // what of the listing meets it.
  fz_display_list* list = displayList(states, leaveOutExtras, printUsage);
  if (!list) return kRenderFailed;
  if (!abort) {
    if (!drawStripe(c, list, ctm, cs, pixels, width, 0, height)) return kRenderFailed;
    if (rowsDone) rowsDone(height);
    return kRenderOk;
  }
  const int bandRows =
      std::clamp(height / kBands + 1, kMinBandRows, kMaxBandRows) * static_cast<int>(bandThreads());
  for (int y0 = 0; y0 < height; y0 += bandRows) {
    if (y0 > 0 && pollAbort(abort)) return kRenderAborted;
    const int rows = std::min(bandRows, height - y0);
    if (!drawRows(c, list, ctm, cs, pixels, width, y0, rows)) return kRenderFailed;
    if (rowsDone) rowsDone(y0 + rows);
  }
  return kRenderOk;
}

bool MuPage::hasDisplayList(const std::vector<bool>& states, bool leaveOutExtras, bool printUsage) const {
  return m_list && m_listStates == states && m_listLeavesOutExtras == leaveOutExtras &&
         m_listPrintUsage == printUsage;
}

fz_display_list* MuPage::displayList(const std::vector<bool>& states, bool leaveOutExtras, bool printUsage,
                                     fz_device* draw, void* show, fz_cookie* cookie) {
  if (hasDisplayList(states, leaveOutExtras, printUsage)) return m_list;
  dropDisplayList();
  fz_context* c = ctx();
  const fz_matrix pageCtm = [&] {
    fz_matrix m = fz_identity;
    muTry(c, [&] { pdf_page_transform(c, m_page, nullptr, &m); });
    return m;
  }();
  std::vector<fz_matrix> extraCtms;
  std::vector<pdf_annot*> extraAnnots;
  if (!leaveOutExtras) {
    for (const auto& extra : m_addedExtras) {
      fz_matrix other = fz_identity;
      pdf_page* owner = pdf_annot_page(c, extra->annot());
      if (!owner) continue;
      muTry(c, [&] { pdf_page_transform(c, owner, nullptr, &other); });
      extraCtms.push_back(toFz(fromFz(pageCtm) * fromFz(other).Inverse()));
      extraAnnots.push_back(extra->annot());
    }
  }
  const char* usage = printUsage ? "Print" : "View";
  const size_t extraCount = extraAnnots.size();
  fz_matrix* extraCtmData = extraCtms.data();
  pdf_annot** extraAnnotData = extraAnnots.data();
  fz_display_list* list = nullptr;
  fz_device* listDev = nullptr;
  fz_device* readDev = nullptr;
  const bool ok = muTry(c, [&] {
    list = fz_new_display_list(c, fz_infinite_rect);
    listDev = fz_new_list_device(c, list);
    fz_device* dev = listDev;
    if (draw) dev = readDev = newReadingDevice(c, listDev, draw, readingProgress, show);
    pdf_run_page_contents_with_usage(c, m_page, dev, fz_identity, usage, cookie);
    if (!leaveOutExtras) {
      pdf_run_page_annots_with_usage(c, m_page, dev, fz_identity, usage, cookie);
      pdf_run_page_widgets_with_usage(c, m_page, dev, fz_identity, usage, cookie);
      for (size_t i = 0; i < extraCount; ++i)
        pdf_run_annot(c, extraAnnotData[i], dev, extraCtmData[i], cookie);
    }
    fz_close_device(c, dev);
  });
  fz_drop_device(c, readDev);
  fz_drop_device(c, listDev);
  if (!ok || (cookie && cookie->abort)) {
    fz_drop_display_list(c, list);
    return nullptr;
  }
  m_list = list;
  m_listStates = states;
  m_listLeavesOutExtras = leaveOutExtras;
  m_listPrintUsage = printUsage;
  return m_list;
}

void MuPage::dropDisplayList() {
  if (m_list) fz_drop_display_list(ctx(), m_list);
  m_list = nullptr;
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
