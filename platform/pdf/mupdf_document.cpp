// MuPDF-backed documents: opening with the security handler, page access, page labels read
// from the catalogue's /PageLabels number tree, document information, layers and visibility.
#include "pdf/mupdf_document.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "pdf/mupdf_page.h"

namespace Brenmoor::Quarnix::PDFInterop::Mu {
namespace {

// Opens PDF files through MuPDF and serves their pages, labels, layers and annotations as the
// interop types. openDocument unlocks the file, checks that it has pages, and only then hands it
// to a MuDocument, which reads the layer list once while it is constructed. Layers are addressed
// by their index in that list, and the layer objects, the visibility states and MuPDF's own layer
// calls all share this index. MuPDF calls that may raise run inside muTry, and strings are built
// outside it, because an error there skips destructors.
constexpr int kMaxLayers = 10000;
constexpr int kMaxTreeDepth = 32;
constexpr size_t kMaxLabelRanges = 100000;

// The security handler of a document being opened.
class MuSecurityHandler : public PDFSecurityHandler {
public:
  MuSecurityHandler(fz_context* ctx, pdf_document* doc) : m_ctx(ctx), m_doc(doc) {
    // If MuPDF raises here, m_readable stays false, so the document counts as locked until a
    // password is accepted.
    muTry(ctx, [&] {
      m_encrypted = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt)) != nullptr;
      m_readable = !pdf_needs_password(ctx, doc);
    });
    // A document that opens without a password starts with a last good one already set, so a
    // refused attempt has something to go back to.
    if (m_readable) m_goodPassword = "";
  }

  // Can be called repeatedly: each success replaces the remembered password, and a failure leaves
  // m_readable and m_owner as they were.
  bool tryPassword(const std::u16string& password) override {
    const std::string utf8 = toUtf8(password);
    int result = 0;
    muTry(m_ctx, [&] { result = pdf_authenticate_password(m_ctx, m_doc, utf8.c_str()); });
    if (result == 0) {
      // A refused attempt may leave the decryption key changed: restore the last good one.
      if (m_goodPassword) {
        const std::string good = *m_goodPassword;
        muTry(m_ctx, [&] { pdf_authenticate_password(m_ctx, m_doc, good.c_str()); });
      }
      return false;
    }
    m_readable = true;
    // MuPDF sets bit 4 for an owner password: a result of 6 (user and owner) sets m_owner, a
    // result of 2 (user only) does not. The flag is never cleared, so a user password tried later
    // keeps the owner's rights.
    if (result & 4) m_owner = true;
    m_goodPassword = utf8;
    return true;
  }

  bool isReadable() const override { return m_readable; }

  // An unencrypted file or an owner password grants everything. Otherwise print, copy, edit and
  // annotate must all be allowed; one refusal, or a MuPDF error, gives false.
  bool hasFullPermissions() const override {
    if (!m_readable) return false;
    if (!m_encrypted || m_owner) return true;
    bool all = false;
    muTry(m_ctx, [&] {
      all = pdf_has_permission(m_ctx, m_doc, FZ_PERMISSION_PRINT) &&
            pdf_has_permission(m_ctx, m_doc, FZ_PERMISSION_COPY) &&
            pdf_has_permission(m_ctx, m_doc, FZ_PERMISSION_EDIT) &&
            pdf_has_permission(m_ctx, m_doc, FZ_PERMISSION_ANNOTATE);
    });
    return all;
  }

private:
  fz_context* m_ctx;
  pdf_document* m_doc;
  bool m_encrypted = false;
  bool m_readable = false;
  bool m_owner = false;
  std::optional<std::string> m_goodPassword;
};

// The text pointer belongs to MuPDF, so it is copied into a UTF-16 string straight away. A null
// object or a failed read gives an empty string.
std::u16string textOf(fz_context* ctx, pdf_obj* obj) {
  const char* text = nullptr;
  muTry(ctx, [&] { text = obj ? pdf_to_text_string(ctx, obj) : nullptr; });
  return text ? toUtf16(text) : std::u16string();
}

// Collects the (first page index, label dictionary) pairs of a /PageLabels number tree.
void collectLabelRanges(fz_context* ctx, pdf_obj* node, int depth,
                        std::vector<std::pair<int, pdf_obj*>>& out) {
  // The depth limit ends the descent in a tree whose nodes refer back to an ancestor; the size
  // limit bounds the memory a huge tree can take.
  if (!node || depth > kMaxTreeDepth || out.size() >= kMaxLabelRanges) return;
  pdf_obj* nums = nullptr;
  pdf_obj* kids = nullptr;
  int numsLen = 0, kidsLen = 0;
  if (!muTry(ctx, [&] {
        nums = pdf_dict_get(ctx, node, PDF_NAME(Nums));
        kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        numsLen = pdf_array_len(ctx, nums);
        kidsLen = pdf_array_len(ctx, kids);
      }))
    return;
  // Nums alternates keys and values, as in [0 dictA 4 dictB]. Testing i + 1 drops a last key that
  // has no value.
  for (int i = 0; i + 1 < numsLen && out.size() < kMaxLabelRanges; i += 2) {
    int key = -1;
    pdf_obj* dict = nullptr;
    muTry(ctx, [&] {
      pdf_obj* k = pdf_array_get(ctx, nums, i);
      if (pdf_is_int(ctx, k)) key = pdf_to_int(ctx, k);
      dict = pdf_array_get(ctx, nums, i + 1);
      if (!pdf_is_dict(ctx, dict)) dict = nullptr;
    });
    // A key that is negative or no integer, or a value that is no dictionary, drops only its own
    // pair. The stored pointers are borrowed from the document, so they must be used before it
    // changes.
    if (key >= 0 && dict) out.emplace_back(key, dict);
  }
  for (int i = 0; i < kidsLen; ++i) {
    pdf_obj* kid = nullptr;
    muTry(ctx, [&] { kid = pdf_array_get(ctx, kids, i); });
    if (kid && kid != node) collectLabelRanges(ctx, kid, depth + 1, out);
  }
}

// Works greedily down the table, whose descending order and pairs such as cm and iv make the
// result right: 1994 takes m, cm, xc and iv and gives "mcmxciv".
std::u16string romanNumeral(int n, bool upper) {
  static const struct {
    int value;
    const char* text;
  } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
               {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::u16string out;
  if (n > 100000) n = 100000;  // bounds the length of the label
  for (const auto& entry : table) {
    while (n >= entry.value) {
      for (const char* p = entry.text; *p; ++p) out += static_cast<char16_t>(upper ? *p - 'a' + 'A' : *p);
      n -= entry.value;
    }
  }
  return out;
}

// Letters repeat rather than count in base 26: 26 gives "z", 27 "aa" and 28 "bb". n must be at
// least 1, which getPageLabel ensures; the cap of 1000 bounds the length.
std::u16string letterNumeral(int n, bool upper) {
  const int repeat = std::min((n - 1) / 26 + 1, 1000);
  const char16_t letter = static_cast<char16_t>((upper ? u'A' : u'a') + (n - 1) % 26);
  return std::u16string(static_cast<size_t>(repeat), letter);
}

}  // namespace

MuDocument::MuDocument(std::shared_ptr<ThreadContext> ctx, pdf_document* doc, std::u16string path)
    : m_ctx(std::move(ctx)), m_doc(doc), m_path(std::move(path)) {
  readLayers();
}

MuDocument::~MuDocument() {
  // Runs before the members are destroyed, so m_ctx still holds the context that the drop needs.
  pdf_drop_document(ctx(), m_doc);
}

// A MuPDF error reads as 0 pages, which makes getPage, removePage and getPageLabel refuse every
// page number.
std::uint32_t MuDocument::pageCount() const {
  int n = 0;
  muTry(ctx(), [&] { n = pdf_count_pages(ctx(), m_doc); });
  return n > 0 ? static_cast<std::uint32_t>(n) : 0u;
}

// Page numbers start at 1 here and at 0 in MuPDF. On a bad number or a failed load, page is left
// null, never holding its former value.
void MuDocument::getPage(std::unique_ptr<PDFPage>& page, int pageNumber) {
  page.reset();
  if (pageNumber < 1 || static_cast<std::uint32_t>(pageNumber) > pageCount()) return;
  pdf_page* loaded = nullptr;
  if (!muTry(ctx(), [&] { loaded = pdf_load_page(ctx(), m_doc, pageNumber - 1); }) || !loaded) return;
  page = std::make_unique<MuPage>(*this, m_ctx, loaded, pageNumber);
}

std::unique_ptr<PDFPage> MuDocument::insertPage(int pageNumber, const PDFRect& mediaBox) {
  if (pageNumber < 1 || mediaBox.width() <= 0 || mediaBox.height() <= 0) return nullptr;
  const int count = static_cast<int>(pageCount());
  // A number past the end appends: asking for page 99 of a 3-page document gives index 3, and the
  // new page comes back as page 4.
  const int at = std::min(pageNumber - 1, count);
  const fz_rect box =
      fz_make_rect(static_cast<float>(mediaBox.getLeft()), static_cast<float>(mediaBox.getBottom()),
                   static_cast<float>(mediaBox.getRight()), static_cast<float>(mediaBox.getTop()));
  bool inserted = false;
  muTry(ctx(), [&] {
    pdf_obj* pageObj = pdf_add_page(ctx(), m_doc, box, 0, nullptr, nullptr);
    fz_try(ctx()) {
      pdf_insert_page(ctx(), m_doc, at, pageObj);
      inserted = true;
    }
    // The page tree holds its own reference after the insertion, so this one is dropped on success
    // and failure alike. The rethrow then passes an error on to muTry, leaving inserted false.
    fz_always(ctx()) {
      pdf_drop_obj(ctx(), pageObj);
    }
    fz_catch(ctx()) {
      fz_rethrow(ctx());
    }
  });
  if (!inserted) return nullptr;
  std::unique_ptr<PDFPage> page;
  getPage(page, at + 1);
  return page;
}

bool MuDocument::removePage(int pageNumber) {
  if (pageNumber < 1 || static_cast<std::uint32_t>(pageNumber) > pageCount()) return false;
  return muTry(ctx(), [&] { pdf_delete_page(ctx(), m_doc, pageNumber - 1); });
}

void MuDocument::getPageLabel(std::optional<std::u16string>& label, int pageNumber) const {
  label.reset();
  if (pageNumber < 1 || static_cast<std::uint32_t>(pageNumber) > pageCount()) return;
  pdf_obj* tree = nullptr;
  muTry(ctx(), [&] {
    tree = pdf_dict_getp(ctx(), pdf_trailer(ctx(), m_doc), "Root/PageLabels");
    if (!pdf_is_dict(ctx(), tree)) tree = nullptr;
  });
  if (!tree) return;
  std::vector<std::pair<int, pdf_obj*>> ranges;
  collectLabelRanges(ctx(), tree, 0, ranges);
  const int index = pageNumber - 1;
  const std::pair<int, pdf_obj*>* best = nullptr;
  // The range with the greatest start not after the page wins, whatever order the tree lists them
  // in; of two equal starts the later one wins.
  for (const auto& range : ranges)
    if (range.first <= index && (!best || range.first >= best->first)) best = &range;
  // With no range before the page, label stays without a value, which differs from a label that is
  // present but empty.
  if (!best) return;

  const char* style = nullptr;
  pdf_obj* prefix = nullptr;
  int start = 1;
  muTry(ctx(), [&] {
    style = pdf_to_name(ctx(), pdf_dict_get(ctx(), best->second, PDF_NAME(S)));
    prefix = pdf_dict_get(ctx(), best->second, PDF_NAME(P));
    pdf_obj* st = pdf_dict_gets(ctx(), best->second, "St");
    if (pdf_is_int(ctx(), st)) start = pdf_to_int(ctx(), st);
  });
  if (start < 1) start = 1;
  // Example: a range starting at index 4 with St 1 and style r gives page 7 (index 6) the value 1
  // + (6 - 4) = 3, so "iii". The sum is made in long long because a large St would overflow an
  // int.
  const long long value = static_cast<long long>(start) + (index - best->first);
  const int n = value > INT_MAX ? INT_MAX : static_cast<int>(value);
  std::u16string text = textOf(ctx(), prefix);
  const std::string s = style ? style : "";
  // Without a style, or with an unknown one, the label is the prefix alone.
  if (s == "D")
    text += toUtf16(std::to_string(n));
  else if (s == "R")
    text += romanNumeral(n, true);
  else if (s == "r")
    text += romanNumeral(n, false);
  else if (s == "A")
    text += letterNumeral(n, true);
  else if (s == "a")
    text += letterNumeral(n, false);
  label = std::move(text);
}

std::u16string MuDocument::infoString(const char* key) const {
  const char* text = nullptr;
  muTry(ctx(), [&] {
    pdf_obj* info = pdf_dict_get(ctx(), pdf_trailer(ctx(), m_doc), PDF_NAME(Info));
    text = pdf_dict_gets(ctx(), info, key) ? pdf_to_text_string(ctx(), pdf_dict_gets(ctx(), info, key))
                                           : nullptr;
  });
  return text ? toUtf16(text) : std::u16string();
}

std::u16string MuDocument::creator() const {
  return infoString("Creator");
}
std::u16string MuDocument::producer() const {
  return infoString("Producer");
}

void MuDocument::readLayers() {
  pdf_obj* ocgs = nullptr;
  int len = 0;
  int muCount = 0;
  muTry(ctx(), [&] {
    ocgs = pdf_dict_getp(ctx(), pdf_trailer(ctx(), m_doc), "Root/OCProperties/OCGs");
    len = pdf_array_len(ctx(), ocgs);
    muCount = pdf_count_layers(ctx(), m_doc);
  });
  len = std::min(len, kMaxLayers);
  for (int i = 0; i < len; ++i) {
    LayerInfo info;
    pdf_obj* ocg = nullptr;
    int enabled = 1;
    muTry(ctx(), [&] {
      ocg = pdf_array_get(ctx(), ocgs, i);
      info.objectNumber = pdf_to_num(ctx(), ocg);
      // Asks MuPDF only when both lists have the same length, since index i need not mean the same
      // layer otherwise.
      if (muCount == len) enabled = pdf_layer_is_enabled(ctx(), m_doc, i);
    });
    pdf_obj* name = nullptr;
    muTry(ctx(), [&] { name = pdf_dict_get(ctx(), ocg, PDF_NAME(Name)); });
    info.name = textOf(ctx(), name);
    info.defaultOn = enabled != 0;
    m_layers.push_back(std::move(info));
  }
  // MuPDF's layer list must line up with ours, or its states cannot be set.
  if (muCount != len) m_layers.clear();
}

// Object numbers of 0 or below never match, so a group stored without a number of its own is not
// found.
int MuDocument::layerIndexOf(int objectNumber) const {
  if (objectNumber <= 0) return -1;
  for (size_t i = 0; i < m_layers.size(); ++i)
    if (m_layers[i].objectNumber == objectNumber) return static_cast<int>(i);
  return -1;
}

std::vector<bool> MuDocument::defaultStates() const {
  std::vector<bool> states;
  for (const auto& layer : m_layers) states.push_back(layer.defaultOn);
  return states;
}

// Changes state held in the MuPDF document despite being const, so it affects whatever is drawn
// from that document next. Layers beyond the end of states keep their current setting.
void MuDocument::applyLayerStates(const std::vector<bool>& states) const {
  for (size_t i = 0; i < m_layers.size() && i < states.size(); ++i) {
    const int on = states[i] ? 1 : 0;
    muTry(ctx(), [&] {
      if (pdf_layer_is_enabled(ctx(), m_doc, static_cast<int>(i)) != on)
        pdf_enable_layer(ctx(), m_doc, static_cast<int>(i), on);
    });
  }
}

void MuDocument::getLayers(std::vector<std::unique_ptr<PDFLayer>>& layers) const {
  layers.clear();
  for (size_t i = 0; i < m_layers.size(); ++i)
    layers.push_back(std::make_unique<MuLayer>(static_cast<int>(i), m_layers[i].name));
}

void MuDocument::getVisibility(std::unique_ptr<PDFLayerVisibility>& visibility) const {
  // Each call hands out a separate copy of the default states; edits to it reach MuPDF only when
  // they are passed to applyLayerStates.
  visibility = std::make_unique<MuVisibility>(defaultStates());
}

bool MuVisibility::isVisible(const PDFLayer& layer) const {
  const int i = layer.index();
  // An index outside the states counts as visible, so content is not hidden for a layer this
  // object does not know.
  return i < 0 || static_cast<size_t>(i) >= m_states.size() || m_states[i];
}

void MuVisibility::setVisible(const PDFLayer& layer, bool visible) {
  const int i = layer.index();
  if (i >= 0 && static_cast<size_t>(i) < m_states.size()) m_states[i] = visible;
}

// The context is a plain pointer here, so its owner must keep it alive until the destructor has
// dropped both references.
MuExtra::MuExtra(fz_context* ctx, pdf_annot* annot)
    : m_ctx(ctx), m_annot(pdf_keep_annot(ctx, annot)), m_page(nullptr) {
  pdf_page* page = pdf_annot_page(ctx, annot);
  if (page) m_page = fz_keep_page(ctx, &page->super);
}

MuExtra::~MuExtra() {
  pdf_drop_annot(m_ctx, m_annot);
  fz_drop_page(m_ctx, m_page);
}

std::u16string MuExtra::subtype() const {
  const char* name = nullptr;
  muTry(m_ctx, [&] { name = pdf_string_from_annot_type(m_ctx, pdf_annot_type(m_ctx, m_annot)); });
  return name ? toUtf16(name) : std::u16string();
}

PDFRect MuExtra::rect() const {
  fz_rect r = fz_empty_rect;
  muTry(m_ctx, [&] { r = pdf_dict_get_rect(m_ctx, pdf_annot_obj(m_ctx, m_annot), PDF_NAME(Rect)); });
  // Takes the smaller and larger of each coordinate, so the rectangle is in order whichever
  // corners r holds.
  return PDFRect(std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1));
}

pdf_document* MuExtra::document() const {
  pdf_page* page = pdf_annot_page(m_ctx, m_annot);
  return page ? page->doc : nullptr;
}

// Until MuDocument takes doc over at the end, each failure after the opening has to drop it by
// hand.
std::unique_ptr<PDFDoc> openDocument(const std::u16string& path, const PdfSecurityCallback& callback) {
  std::shared_ptr<ThreadContext> tc = currentContext();
  if (!tc) {
    setLastError("the PDF engine is not initialised on this thread");
    return nullptr;
  }
  if (path.empty()) {
    setLastError("no file name given");
    return nullptr;
  }
  fz_context* ctx = tc->get();
  const std::string utf8 = toUtf8(path);
  pdf_document* doc = nullptr;
  if (!muTry(ctx, [&] { doc = pdf_open_document(ctx, utf8.c_str()); }) || !doc) {
    const std::string reason = lastError();
    setLastError("cannot open " + utf8 + ": " + reason);
    return nullptr;
  }
  // Authentication comes first: MuPDF counts the pages of an encrypted file before it.
  bool readable = false;
  {
    MuSecurityHandler handler(ctx, doc);
    try {
      // The callback may be empty, and what it throws is swallowed: only isReadable afterwards
      // decides, so a file that needs no password still opens.
      if (callback) callback(handler);
    } catch (...) {
    }
    readable = handler.isReadable();
  }
  if (!readable) {
    pdf_drop_document(ctx, doc);
    setLastError("wrong or missing password");
    return nullptr;
  }
  int pages = 0;
  if (!muTry(ctx, [&] { pages = pdf_count_pages(ctx, doc); }) || pages <= 0) {
    pdf_drop_document(ctx, doc);
    setLastError("the file holds no readable page: " + utf8);
    return nullptr;
  }
  return std::make_unique<MuDocument>(std::move(tc), doc, path);
}

}  // namespace Brenmoor::Quarnix::PDFInterop::Mu
