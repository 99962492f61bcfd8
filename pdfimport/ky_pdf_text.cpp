// Text conversion of the PDF import: the text walk after the element walk turns each text run of
// the page into one multiline text in a "PDF <typeface>" text style, placed, sized, turned and
// coloured like the run; font names are matched against the installed font families.

#include "ky_pdf_text.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

#include "ed/vxed_output.h"
#include "ky_pdf_fonts.h"
#include "ky_pdf_to_krt.h"
#include "pal/pal_fonts.h"
#include "pdf_import_messages.h"
#include "pdf_import_settings.h"

using namespace VxPdf;

namespace {

// The text style's font: character set 1 (the host's default charset), pitch 0, family 0.
constexpr int kStyleCharset = 1;
constexpr int kStylePitch = 0;
constexpr int kStyleFamily = 0;

// The host keeps no base angle setting in its database globals here, so text rotations are
// measured from the x axis as they stand.
constexpr double kBaseAngle = 0.0;

// The height correction that stands in when the host gives no font scale; this host has none.
constexpr double kNoFontScaleFactor = 0.72;

// The share of the run's box that serves as text height when the PDF gives no font size.
constexpr double kBoxHeightFactor = 0.15;

bool isSpace(char16_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// ---- installed font families (the platform's font provider, asked on first use)

std::vector<VxString> systemFontFamilies() {
  std::vector<VxString> families;
  for (const std::string& family : Brenmoor::Quarnix::PAL::FontProvider::get()->installedFamilies())
    families.push_back(VxString::fromUtf8(family));
  return families;
}

struct FontFamilyList {
  std::mutex mutex;
  std::optional<std::vector<VxString>> replacement;
  std::optional<std::vector<VxString>> system;
};

FontFamilyList& fontFamilyList() {
  static FontFamilyList list;
  return list;
}

}  // namespace

std::vector<VxString> installedFontFamilies() {
  FontFamilyList& list = fontFamilyList();
  std::lock_guard<std::mutex> guard(list.mutex);
  if (list.replacement) return *list.replacement;
  if (!list.system) list.system = systemFontFamilies();
  return *list.system;
}

void setInstalledFontFamilies(std::optional<std::vector<VxString>> families) {
  FontFamilyList& list = fontFamilyList();
  std::lock_guard<std::mutex> guard(list.mutex);
  list.replacement = std::move(families);
}

// ---- font names

bool stripStyleSuffix(VxString& name, const VxString& suffix) {
  if (suffix.isEmpty()) return false;
  std::u16string& s = name.str();
  const size_t at = s.rfind(suffix.str());
  if (at == std::u16string::npos) return false;
  const size_t end = at + suffix.length();
  if (end < s.size() && !isSpace(s[end])) return false;
  s.erase(at, suffix.length());
  return true;
}

void parsePdfFontStyle(const VxString& fontName, VxString& family, bool& bold, bool& italic) {
  VxString n = fontName;
  bold = italic = false;
  // "Family-Style" (PostScript names such as "Arial-BoldItalicMT", "Courier-Oblique"): the
  // style part after the last hyphen names the weight and slant wherever in it they stand.
  const std::u16string& s = n.str();
  const size_t hyphen = s.rfind(u'-');
  if (hyphen != std::u16string::npos && hyphen > 0 && s.find(u' ', hyphen) == std::u16string::npos) {
    const std::u16string style = s.substr(hyphen + 1);
    auto has = [&](const char16_t* word) { return style.find(word) != std::u16string::npos; };
    const bool regular =
        has(u"Regular") || style == u"Reg" || has(u"Roman") || has(u"Book") || has(u"Normal");
    bold = has(u"Bold");
    italic = has(u"Italic") || has(u"Oblique");
    if (bold || italic || regular) {
      family = VxString(s.substr(0, hyphen));
      return;
    }
    family = n;
    return;
  }
  // Otherwise style words end the name ("TimesBoldItalic", "Gill-Bold Sans"), in either order.
  for (int round = 0; round < 2; ++round) {
    if (!bold) bold = stripStyleSuffix(n, u"-Bold") || stripStyleSuffix(n, u"Bold");
    if (!italic)
      italic = stripStyleSuffix(n, u"-Italic") || stripStyleSuffix(n, u"Italic") ||
               stripStyleSuffix(n, u"-Oblique") || stripStyleSuffix(n, u"Oblique");
  }
  family = n;
}

VxString findInstalledFontFamily(const VxString& family) {
  for (const VxString& f : installedFontFamilies()) {
    // Comparing the first max(length) characters without case is equality without case.
    if (f.compareNoCase(family) == 0) return f;
    std::u16string packed = f.str();
    packed.erase(std::remove_if(packed.begin(), packed.end(), isSpace), packed.end());
    if (VxString(packed).compareNoCase(family) == 0) return f;
  }
  return family;
}

Vexo::ErrorStatus setTextStyleFont(VxDbTextStyleTableRecord* record, const VxString& typeface, bool bold,
                                   bool italic, int charset, int pitch, int family) {
  if (!record) return Vexo::eInvalidInput;
  // The host loads the font into the drawing first; this host's text styles name typefaces only.
  return record->setFont(typeface, bold, italic, charset, pitch, family, false);
}

// ---- the text walk

std::u16string mtextContents(const std::u16string& text) {
  std::u16string contents;
  contents.reserve(text.size());
  for (char16_t c : text) {
    // Ligatures become their letters, so the text reads and searches as it is written.
    static constexpr const char16_t* kLigatures[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
    if (c >= 0xFB00 && c <= 0xFB06) {
      contents += kLigatures[c - 0xFB00];
      continue;
    }
    // Multiline text formats with backslashes and braces: literal ones are escaped.
    if (c == u'\\' || c == u'{' || c == u'}') contents += u'\\';
    contents += c;
  }
  return contents;
}

int32_t KyPdfToKrt::ProcessTextContent(PDFPage* page) {
  currentLayerName = loadText(kMsgLayerText);
  vxedSetStatusBarProgressMeter(loadText(kMsgProgressText).c_str(), 0, 100);
  if (!page) return 0;
  KyPdfTextConverter::Placement placement;
  placement.pageTransform = pageTransform;
  placement.drawingTransform = drawingTransform;
  if (hasSubAreaWindow)
    placement.window =
        std::array<double, 4>{subAreaWindow[0], subAreaWindow[1], subAreaWindow[2], subAreaWindow[3]};
  placement.countOnly = (importFilter & PdfImportFilter::kText) != 0;
  placement.layerImported = [this](const std::u16string& layer, bool visible) {
    return isLayerImported(VxString(layer), visible);
  };
  KyPdfTextConverter texts(m_layers, m_results);
  return texts.ProcessTextContent(page, placement, currentLayerName, [this] { return pollUserBreak(); });
}

int32_t KyPdfTextConverter::ProcessTextContent(PDFPage* page, const Placement& placement,
                                               const VxString& layerName,
                                               const std::function<bool()>& userBreak) {
  if (!page) return 0;
  m_page = page;
  m_placement = &placement;
  m_layerName = layerName;
  m_userBreak = userBreak;
  m_counted = 0;
  page->processTextContent([this](PDFText* text, int index) { return processTextElement(text, index); });
  m_page = nullptr;
  m_placement = nullptr;
  m_userBreak = nullptr;
  return m_counted;
}

bool KyPdfTextConverter::processTextElement(PDFText* text, int index) {
  if (m_userBreak()) return false;
  vxedSetStatusBarProgressMeterPos(index);
  if (!text || !m_page) return true;
  // A text on a layer that is left out goes with the paths of that layer: neither made nor counted.
  if (m_placement->layerImported && !m_placement->layerImported(text->layerName(), text->isVisible()))
    return true;
  const PDFMatrix& pageTransform = m_placement->pageTransform;
  const VxGeMatrix3d& drawingTransform = m_placement->drawingTransform;
  const std::optional<std::array<double, 4>>& window = m_placement->window;
  double q[8];
  text->getQuad(q);
  if (!window) {
    PDFRect crop;
    m_page->getCropBox(crop);
    const PDFRect box(std::min({q[0], q[2], q[4], q[6]}), std::min({q[1], q[3], q[5], q[7]}),
                      std::max({q[0], q[2], q[4], q[6]}), std::max({q[1], q[3], q[5], q[7]}));
    if (!box.intersects(crop)) return true;
  }
  VxGePoint2d corner[4];
  for (int i = 0; i < 4; ++i) {
    double x = q[2 * i], y = q[2 * i + 1];
    pageTransform.Mult(x, y);
    corner[i] = VxGePoint2d(x, y);
  }
  const double rotation = (corner[0] - corner[1]).angle() - kBaseAngle;
  const double boxLength = corner[0].distanceTo(corner[2]);
  const VxGePoint3d location((corner[1].x + corner[3].x) / 2, (corner[1].y + corner[3].y) / 2, 0);
  if (window) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
      const VxGePoint3d p = drawingTransform * VxGePoint3d(corner[i].x, corner[i].y, 0);
      minX = i ? std::min(minX, p.x) : p.x, maxX = i ? std::max(maxX, p.x) : p.x;
      minY = i ? std::min(minY, p.y) : p.y, maxY = i ? std::max(maxY, p.y) : p.y;
    }
    if (minX > (*window)[2] || maxX < (*window)[0] || minY > (*window)[3] || maxY < (*window)[1]) return true;
  }
  // Invisible text (the searchable layer of scans and CAD plots) is not part of the drawing.
  if (text->isInvisible()) return true;
  ++m_counted;
  if (m_placement->countOnly) return true;

  const std::u16string contents = mtextContents(text->text());
  const PDFFontRecord& font = text->font();
  double height = font.size;
  if (height > 0) {
    PDFMatrix pageMatrix;
    m_page->getPageMatrix(pageMatrix, false);
    double x = 0, y = font.size;
    (pageTransform * pageMatrix.Inverse()).Mult(x, y);
    height = y;
  }
  VxCmColor color;
  rgbToCmColor(color, font.color);

  // A "+" after the first character ends a subset tag ("ABCDEF+Helvetica").
  VxString name(font.name);
  if (name.str().find(u'+', 1) != std::u16string::npos)
    name = VxString(name.str().substr(name.str().find(u'+') + 1));
  VxString family;
  bool bold = false, italic = false;
  parsePdfFontStyle(name, family, bold, italic);
  VxString typeface = findInstalledFontFamily(family);
  if (typeface.isEmpty()) typeface = VxString(font.name);
  createMText(VxString(contents), location, height, rotation, boxLength, typeface, color, bold, italic);
  return true;
}

void KyPdfTextConverter::createMText(const VxString& contents, const VxGePoint3d& location, double height,
                                     double rotation, double boxLength, const VxString& typefaceIn,
                                     const VxCmColor& color, bool bold, bool italic) {
  VxDbDatabase* db = importWorkingDatabase();
  if (typefaceIn.isEmpty() || !db) return;
  VxDbTextStyleTable* table = nullptr;
  if (db->getTextStyleTable(table, VxDb::kForWrite) != Vexo::eOk || !table) return;

  VxString typeface = typefaceIn;
  VxString styleName = VxString(u"PDF ") + typeface;
  if (bold) styleName += u" Bold";
  if (italic) styleName += u" Italic";
  // Font names come from the PDF: characters the host refuses in a symbol name are repaired
  // rather than losing the text.
  VxString validName;
  bool changed = false;
  makeValidSymbolName(styleName, validName, changed);

  VxDbObjectId styleId;
  if (table->getAt(validName, styleId) != Vexo::eOk || styleId.isNull()) {
    styleId = VxDbObjectId();
    auto record = std::make_unique<VxDbTextStyleTableRecord>();
    bool fontSet = record->setName(validName) == Vexo::eOk;
    if (fontSet && setTextStyleFont(record.get(), typeface, bold, italic, kStyleCharset, kStylePitch,
                                    kStyleFamily) != Vexo::eOk) {
      typeface = u"Arial";
      fontSet = setTextStyleFont(record.get(), typeface, bold, italic, kStyleCharset, kStylePitch,
                                 kStyleFamily) == Vexo::eOk;
    }
    if (fontSet) {
      // A refused value keeps the default.
      static_cast<void>(record->setTextSize(0));
      static_cast<void>(record->setXScale(1.0));
      static_cast<void>(record->setObliquingAngle(0));
      record->setFlagBits(0);
      record->setIsVertical(false);
      VxDbObjectId added;
      if (table->add(added, record.get()) == Vexo::eOk) {
        static_cast<void>(record.release()->close());  // close() cannot fail
        styleId = added;
      }
    }
  }
  static_cast<void>(table->close());  // close() cannot fail
  if (styleId.isNull()) return;

  auto mtext = std::make_unique<VxDbMText>();
  if (height == 0) height = boxLength * kBoxHeightFactor;
  {
    // The host corrects the height by the font's scale; without one the fixed factor stands in.
    VxDbObjectPointer<VxDbTextStyleTableRecord> style(styleId, VxDb::kForRead);
    if (style) height *= kNoFontScaleFactor;
  }
  static_cast<void>(mtext->setTextStyle(styleId));                  // a refused value keeps the default
  static_cast<void>(mtext->setAttachment(VxDbMText::kMiddleLeft));  // a refused value keeps the default
  static_cast<void>(mtext->setLocation(location));                  // a refused value keeps the default
  static_cast<void>(mtext->setTextHeight(height));                  // a refused value keeps the default
  static_cast<void>(mtext->setRotation(rotation));                  // a refused value keeps the default
  static_cast<void>(mtext->setContents(contents));                  // a refused value keeps the default
  static_cast<void>(mtext->setColor(color, true));                  // a refused value keeps the default
  m_layers.assignLayer(mtext.get(), m_layerName, false);
  static_cast<void>(mtext->transformBy(
      m_placement->drawingTransform));  // a transform the entity refuses leaves it as it was
  m_results.adopt(std::move(mtext), KyPdfResultLists::kTextSequence);
}
