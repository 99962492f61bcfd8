// The command-line prompts over the console's input: one read-parse-retry loop shared by every
// prompt kind, the keyword matcher and the console forms of the file prompt and file dialog.
#include "ed/vxed_prompt.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "ed/vxed_command_stack.h"
#include "ed/vxed_editor.h"
#include "ed/vxed_input.h"
#include "ed/vxed_output.h"

namespace {

struct InitGet {
  int flags = 0;
  VxEdKeywordList keywords;
};
InitGet g_initGet;
VxString g_lastInput;
bool g_hasLastInput = false;
int g_commandVersion = 1;

InitGet takeInitGet() {
  InitGet taken = std::move(g_initGet);
  g_initGet = InitGet();
  return taken;
}

char16_t foldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

bool isUpper(char16_t c) {
  return c >= u'A' && c <= u'Z';
}

// Whether the answer names the keyword: the whole word, its capital letters, or a prefix at
// least as long as its leading capitals (a keyword without capitals needs the whole word).
bool abbreviates(std::u16string_view answer, std::u16string_view keyword) {
  if (answer.empty()) return false;
  if (equalNoCase(answer, keyword)) return true;
  std::u16string capitals;
  for (char16_t c : keyword)
    if (isUpper(c) || (c >= u'0' && c <= u'9' && !capitals.empty())) capitals += c;
  if (capitals.empty()) return false;
  if (equalNoCase(answer, capitals)) return true;
  size_t lead = 0;
  while (lead < keyword.size() && isUpper(keyword[lead])) ++lead;
  if (lead == 0 || answer.size() < lead || answer.size() > keyword.size()) return false;
  return equalNoCase(answer, keyword.substr(0, answer.size()));
}

std::vector<VxString> splitBlanks(std::u16string_view text) {
  std::vector<VxString> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != u' ' && text[i] != u'\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

enum class Parsed { ok, invalid };

// The loop every prompt runs: read, then Enter, keywords, the kind's parser, other input.
template <class Parse>
int promptLoop(const char16_t* prompt, bool acceptSpaces, bool keywordPrompt, Parse parse) {
  InitGet get = takeInitGet();
  VxString shown(prompt ? prompt : u"");
  for (;;) {
    std::string answer;
    if (!vxedReadAnswer(shown, acceptSpaces, answer)) return VXED_CANCEL;
    if (answer.empty()) {
      if (get.flags & VXRSG_NONULL) {
        vxedMutter(u"A value is required.\n");
        continue;
      }
      return VXED_NONE;
    }
    VxString text = VxString::fromUtf8(answer);
    int k = get.keywords.match(text);
    if (k >= 0) {
      vxedSetLastInput(get.keywords.globalName(static_cast<size_t>(k)));
      return keywordPrompt ? VXED_NORMAL : VXED_KEYWORD;
    }
    VxString message;
    if (parse(answer, get.flags, message) == Parsed::ok) return VXED_NORMAL;
    if (get.flags & VXRSG_OTHER) {
      vxedSetLastInput(text);
      return keywordPrompt ? VXED_NORMAL : VXED_KEYWORD;
    }
    vxedMutter(message + u"\n");
  }
}

VxString checkSign(double value, int flags) {
  if ((flags & VXRSG_NOZERO) && value == 0) return u"The value must not be zero.";
  if ((flags & VXRSG_NONEG) && value < 0) return u"The value must be positive.";
  return VxString();
}

bool fileExists(const VxString& path) {
  struct stat st;
  return ::stat(path.toUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---- keyword lists

VxEdKeywordList::VxEdKeywordList(const VxString& list) {
  std::vector<VxString> words = splitBlanks(list.view());
  bool global = false;
  for (VxString& word : words) {
    if (!global && word.view().starts_with(u"_")) {
      global = true;
      word = VxString(word.view().substr(1));
      if (word.isEmpty()) continue;
    }
    (global ? m_global : m_local).push_back(std::move(word));
  }
  if (m_global.size() != m_local.size()) m_global.clear();  // a mismatched list uses the local names
}

int VxEdKeywordList::match(const VxString& answer) const {
  std::u16string_view a = answer.view();
  if (a.starts_with(u"_") && a.size() > 1) {
    a.remove_prefix(1);
    for (size_t i = 0; i < count(); ++i)
      if (equalNoCase(a, globalName(i).view())) return static_cast<int>(i);
    for (size_t i = 0; i < count(); ++i)
      if (abbreviates(a, globalName(i).view())) return static_cast<int>(i);
    return -1;
  }
  for (size_t i = 0; i < count(); ++i)
    if (equalNoCase(a, m_local[i].view())) return static_cast<int>(i);
  for (size_t i = 0; i < count(); ++i)
    if (abbreviates(a, m_local[i].view())) return static_cast<int>(i);
  return -1;
}

VxString VxEdKeywordList::display() const {
  if (m_local.empty()) return VxString();
  VxString out(u"[");
  for (size_t i = 0; i < m_local.size(); ++i) {
    if (i) out += u'/';
    out += m_local[i];
  }
  out += u']';
  return out;
}

// ---- shared road

void vxedSetLastInput(const VxString& input) {
  g_lastInput = input;
  g_hasLastInput = true;
}

int vxedInitGet(int flags, const char16_t* keywords) {
  g_initGet.flags = flags;
  g_initGet.keywords = VxEdKeywordList(VxString(keywords ? keywords : u""));
  return VXED_NORMAL;
}

int vxedGetInput(VxString& keyword) {
  if (!g_hasLastInput) return VXED_ERROR;
  keyword = g_lastInput;
  return VXED_NORMAL;
}

bool vxedReadAnswer(const VxString& prompt, bool acceptSpaces, std::string& answer, bool secret) {
  if (vxedUsrBrk()) {
    vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
    return false;
  }
  bool mutter = vxrxMayMutter();
  if (mutter && !prompt.isEmpty()) vxutPuts(prompt);
  VxEdInput& input = VxEdInput::current();
  // A secret typed at the terminal is not echoed.
  struct termios saved;
  bool hidden = secret && input.interactive() && ::isatty(0) && ::tcgetattr(0, &saved) == 0;
  if (hidden) {
    struct termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(0, TCSANOW, &quiet);
  }
  bool got = input.nextAnswer(answer, acceptSpaces);
  if (hidden) {
    ::tcsetattr(0, TCSANOW, &saved);
    vxutPuts(u"\n");
  }
  if (vxedUsrBrk()) got = false;
  if (!input.interactive() && mutter) {
    // A cancel only ends the prompt's line: the console reports the cancelled command.
    std::string echo = !got ? std::string() : secret ? std::string(answer.size() ? 8 : 0, '*') : answer;
    vxutPuts(VxString::fromUtf8(echo) + u"\n");
  }
  if (!got) {
    // The input ended or the user broke off: the running command counts as cancelled.
    answer.clear();
    vxedSetCommandOutcome(VxEdCommandOutcome::cancelled);
  }
  return got;
}

bool vxedParseReal(const std::string& text, double& out) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  if (b == e) return false;
  std::string s = text.substr(b, e - b);
  // Plain decimal numbers only: no hexadecimal, "inf" or "nan" spellings.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
          c == 'E'))
      return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (!end || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool vxedParsePoint(const std::string& text, double out[3]) {
  double values[3] = {0, 0, 0};
  size_t count = 0, start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (count == 3 || !vxedParseReal(part, values[count])) return false;
    ++count;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (count < 2) return false;
  out[0] = values[0];
  out[1] = values[1];
  out[2] = values[2];
  return true;
}

VxString vxedComposePrompt(const VxString& message, const VxString& keywordDisplay,
                           const VxString& defaultText) {
  std::u16string text = message.str();
  while (!text.empty() && (text.back() == u' ' || text.back() == u':')) text.pop_back();
  if (!keywordDisplay.isEmpty()) text += u" " + keywordDisplay.str();
  if (!defaultText.isEmpty()) text += u" <" + defaultText.str() + u">";
  text += u": ";
  return VxString(std::move(text));
}

// ---- prompt kinds

int vxedGetString(int acceptSpaces, const char16_t* prompt, VxString& result) {
  g_initGet = InitGet();  // a string prompt takes no keywords
  std::string answer;
  if (!vxedReadAnswer(VxString(prompt ? prompt : u""), acceptSpaces != 0, answer)) return VXED_CANCEL;
  result = VxString::fromUtf8(answer);
  return VXED_NORMAL;
}

int vxedGetSecret(const char16_t* prompt, VxString& result) {
  g_initGet = InitGet();
  std::string answer;
  if (!vxedReadAnswer(VxString(prompt ? prompt : u""), true, answer, true)) return VXED_CANCEL;
  result = VxString::fromUtf8(answer);
  std::fill(answer.begin(), answer.end(), '\0');
  return VXED_NORMAL;
}

int vxedGetKword(const char16_t* prompt, VxString& result) {
  int status = promptLoop(prompt, false, true, [](const std::string&, int, VxString& message) {
    message = u"Invalid option keyword.";
    return Parsed::invalid;
  });
  if (status == VXED_NORMAL) vxedGetInput(result);
  return status;
}

int vxedGetInt(const char16_t* prompt, int* result) {
  return promptLoop(prompt, false, false, [result](const std::string& answer, int flags, VxString& message) {
    message = u"Requires an integer value.";
    size_t i = (answer[0] == '-' || answer[0] == '+') ? 1 : 0;
    if (i == answer.size() || answer.size() > 11) return Parsed::invalid;
    for (size_t j = i; j < answer.size(); ++j)
      if (!std::isdigit(static_cast<unsigned char>(answer[j]))) return Parsed::invalid;
    long long v = std::strtoll(answer.c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return Parsed::invalid;
    message = checkSign(static_cast<double>(v), flags);
    if (!message.isEmpty()) return Parsed::invalid;
    if (result) *result = static_cast<int>(v);
    return Parsed::ok;
  });
}

int vxedGetReal(const char16_t* prompt, double* result) {
  return promptLoop(prompt, false, false, [result](const std::string& answer, int flags, VxString& message) {
    double v;
    message = u"Requires a real value.";
    if (!vxedParseReal(answer, v)) return Parsed::invalid;
    message = checkSign(v, flags);
    if (!message.isEmpty()) return Parsed::invalid;
    if (result) *result = v;
    return Parsed::ok;
  });
}

int vxedGetPoint(const double* /*base*/, const char16_t* prompt, double result[3]) {
  return promptLoop(prompt, false, false, [result](const std::string& answer, int, VxString& message) {
    double p[3];
    message = u"Invalid point.";
    if (!vxedParsePoint(answer, p)) return Parsed::invalid;
    if (result) std::copy(p, p + 3, result);
    vxDocManager()->curDocument()->inputPointManager()->notifyInputPoint(VxGePoint3d(p[0], p[1], p[2]));
    return Parsed::ok;
  });
}

bool vxedParseMeasure(VxEdMeasure kind, const std::string& answer, const double* base, int flags,
                      double& value, VxString& message) {
  double v, p[3];
  if (vxedParseReal(answer, v)) {
    if (kind == VxEdMeasure::angle) v = v * std::numbers::pi / 180.0;
  } else if (base && vxedParsePoint(answer, p)) {
    double dx = p[0] - base[0], dy = p[1] - base[1], dz = (flags & VXRSG_2D) ? 0 : p[2] - base[2];
    if (kind == VxEdMeasure::distance) {
      v = std::sqrt(dx * dx + dy * dy + dz * dz);
    } else {
      v = std::atan2(dy, dx);
      if (v < 0) v += 2 * std::numbers::pi;
    }
  } else {
    message =
        kind == VxEdMeasure::distance ? u"Requires a distance or a point." : u"Requires an angle or a point.";
    return false;
  }
  message = checkSign(v, flags);
  if (!message.isEmpty()) return false;
  value = v;
  return true;
}

int vxedGetDist(const double* base, const char16_t* prompt, double* result) {
  return promptLoop(prompt, false, false,
                    [base, result](const std::string& answer, int flags, VxString& message) {
                      double v;
                      if (!vxedParseMeasure(VxEdMeasure::distance, answer, base, flags, v, message))
                        return Parsed::invalid;
                      if (result) *result = v;
                      return Parsed::ok;
                    });
}

int vxedGetAngle(const double* base, const char16_t* prompt, double* result) {
  return promptLoop(prompt, false, false,
                    [base, result](const std::string& answer, int flags, VxString& message) {
                      double v;
                      if (!vxedParseMeasure(VxEdMeasure::angle, answer, base, flags, v, message))
                        return Parsed::invalid;
                      if (result) *result = v;
                      return Parsed::ok;
                    });
}

int dlfnloop(const char16_t* prompt, const char16_t* defaultName, const char16_t* /*extension*/,
             int /*flags*/, VxString& answer) {
  g_initGet = InitGet();
  std::string text;
  if (!vxedReadAnswer(VxString(prompt ? prompt : u""), true, text)) return VXED_CANCEL;
  answer = text.empty() && defaultName ? VxString(defaultName) : VxString::fromUtf8(text);
  return 0;
}

int vxedGetFileNavDialog(const char16_t* title, const char16_t* initialPath, const char16_t* extension,
                         const char16_t* /*dialogName*/, int flags, std::unique_ptr<resbuf>& result) {
  g_initGet = InitGet();
  result.reset();
  VxString heading(title ? title : u"");
  if (extension && *extension) heading += VxString(u" (*.") + VxString(extension) + u")";
  vxedMutter(heading + u"\n");
  VxString initial(initialPath ? initialPath : u"");
  VxString prompt = vxedComposePrompt(u"File name", VxString(), initial);
  for (;;) {
    std::string text;
    if (!vxedReadAnswer(prompt, true, text)) return VXED_CANCEL;
    VxString path = text.empty() ? initial : VxString::fromUtf8(text);
    if (path.isEmpty()) return VXED_CANCEL;  // Enter with nothing chosen closes the dialog
    if ((flags & 1) || fileExists(path)) {
      result = std::make_unique<resbuf>(vxrbString(path));
      return VXED_NORMAL;
    }
    vxedMutter(VxString(u"File not found: ") + path + u"\n");
  }
}

int vxedGetCommandVersion() {
  return g_commandVersion;
}
void vxedSetCommandVersion(int version) {
  g_commandVersion = version;
}

bool vxedIsLispOrScriptActive() {
  return !VxEdInput::current().interactive();
}

void vxedFailCommand(const std::string& message, VxEdCommandOutcome outcome) {
  if (!message.empty()) vxutPuts(VxString::fromUtf8(message + "\n"));
  vxedSetCommandOutcome(outcome);
}

bool vxedPromptAnswered(int status, bool enterOk) {
  if (status == VXED_NORMAL || (enterOk && status == VXED_NONE)) return true;
  vxedFailCommand("", status == VXED_CANCEL ? VxEdCommandOutcome::cancelled : VxEdCommandOutcome::failed);
  return false;
}
