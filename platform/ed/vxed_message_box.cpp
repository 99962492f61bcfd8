// Message boxes and task dialogs printed on the command line and answered from the input.
#include "ed/vxed_message_box.h"

#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"

namespace {

int g_mainWindow = 0;
int g_desktopWindow = 0;

VxString joinNames(const std::vector<VxString>& names) {
  VxString list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) list += u' ';
    list += names[i];
  }
  return list;
}

}  // namespace

VxWindowHandle adsw_vexoMainWnd() {
  return &g_mainWindow;
}
VxWindowHandle GetDesktopWindow() {
  return &g_desktopWindow;
}

size_t vxedChooseButton(const std::vector<VxString>& names, size_t defaultIndex, size_t cancelIndex) {
  if (names.size() <= 1) {
    if (!names.empty()) vxutPuts(VxString(u"[") + names[0] + u"]\n");
    return 0;
  }
  VxEdKeywordList list(joinNames(names));
  VxString prompt = vxedComposePrompt(u"Choose", list.display(), names[defaultIndex]);
  vxedInitGet(0, joinNames(names));
  VxString chosen;
  int status = vxedGetKword(prompt, chosen);
  if (status == VXED_NONE) return defaultIndex;
  if (status != VXED_NORMAL) return cancelIndex;
  int k = list.match(chosen);
  return k >= 0 ? static_cast<size_t>(k) : cancelIndex;
}

int MessageBoxW(VxWindowHandle /*owner*/, const char16_t* text, const char16_t* caption, unsigned style) {
  static const std::vector<std::vector<std::pair<int, const char16_t*>>> kButtonSets = {
      {{IDOK, u"OK"}},
      {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}},
      {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}},
      {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}},
      {{IDYES, u"Yes"}, {IDNO, u"No"}},
      {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}},
  };
  unsigned set = style & 0xF;
  if (set >= kButtonSets.size()) return 0;
  const auto& buttons = kButtonSets[set];
  VxString heading(caption ? caption : u"");
  vxutPuts(heading + (heading.isEmpty() ? u"" : u": ") + VxString(text ? text : u"") + u"\n");
  std::vector<VxString> names;
  size_t cancel = buttons.size() - 1;
  for (size_t i = 0; i < buttons.size(); ++i) names.emplace_back(buttons[i].second);
  for (const char16_t* preferred : {u"Abort", u"No", u"Cancel"})
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == VxString(preferred)) cancel = i;
  size_t def = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
  if (def >= buttons.size()) def = 0;
  return buttons[vxedChooseButton(names, def, cancel)].first;
}

KyHostTaskDialogSource::KyHostTaskDialogSource() {
  // The host's own dialogs that the PDF import and the text recognition show.
  add(u"PdfImport.NoDataImported",
      {u"PDF Import",
       u"Nothing was imported.",
       u"The page holds nothing that the import settings let through: no vector geometry, text or fills.",
       {{1, u"OK"}}});
  add(u"PdfImport.NoRasterDataImported",
      {u"PDF Import",
       u"Nothing was imported.",
       u"The page holds only raster images, and the import settings leave raster images out.",
       {{1, u"OK"}}});
  add(u"PdfZylText.TextRecognitionSucceeded",
      {u"PDF Text Recognition",
       u"Text was recognised.",
       u"{NumberOfSuccessGroups} of {NumberOfTotalGroups} groups were converted into {NumberOfMTextObjects} "
       u"multiline texts with {NumberOfUsedFonts} fonts{NamesOfUsedFonts}. {PercentNotConverted}% of the "
       u"selected geometry was not converted.",
       {{1, u"OK"}}});
  add(u"PdfZylText.TextRecognitionFailed",
      {u"PDF Text Recognition",
       u"No text was recognised.",
       u"The closest match was the font {ClosestMatchingFont} with {ClosestMatchingRate} of the geometry.",
       {{1, u"OK"}}});
}

const KyHostTaskDialogTemplate* KyHostTaskDialogSource::find(const VxString& name) const {
  auto it = m_templates.find(name.str());
  return it == m_templates.end() ? nullptr : &it->second;
}

void KyHostTaskDialogSource::add(const VxString& name, KyHostTaskDialogTemplate dialog) {
  m_templates[name.str()] = std::move(dialog);
}

void KyHostTaskDialogSource::remove(const VxString& name) {
  m_templates.erase(name.str());
}

KyHostTaskDialogSource* KyHostTaskDialog::getTaskDialogSource() {
  static KyHostTaskDialogSource source;
  return &source;
}

namespace {

VxString fillPlaceholders(const VxString& text, const std::vector<std::pair<VxString, VxString>>& values) {
  std::u16string out = text.str();
  for (const auto& [key, value] : values) {
    std::u16string token = u"{" + key.str() + u"}";
    for (size_t at = out.find(token); at != std::u16string::npos; at = out.find(token, at + value.length()))
      out.replace(at, token.size(), value.str());
  }
  return VxString(std::move(out));
}

}  // namespace

bool KyHostTaskDialog::load(KyHostTaskDialogSource* source, const VxString& name,
                            const std::vector<std::pair<VxString, VxString>>& values) {
  m_loaded = false;
  const KyHostTaskDialogTemplate* found = source ? source->find(name) : nullptr;
  if (!found || found->buttons.empty()) return false;
  m_dialog = *found;
  m_dialog.title = fillPlaceholders(found->title, values);
  m_dialog.instruction = fillPlaceholders(found->instruction, values);
  m_dialog.content = fillPlaceholders(found->content, values);
  m_loaded = true;
  return true;
}

int KyHostTaskDialog::show(VxWindowHandle /*parent*/) {
  if (!m_loaded) return 0;
  VxString text = m_dialog.title + u": " + m_dialog.instruction + u"\n";
  if (!m_dialog.content.isEmpty()) text += m_dialog.content + u"\n";
  vxutPuts(text);
  std::vector<VxString> names;
  size_t cancel = m_dialog.buttons.size() - 1;
  for (size_t i = 0; i < m_dialog.buttons.size(); ++i) {
    names.push_back(m_dialog.buttons[i].second);
    if (m_dialog.buttons[i].first == IDCANCEL) cancel = i;
  }
  return m_dialog.buttons[vxedChooseButton(names, 0, cancel)].first;
}
