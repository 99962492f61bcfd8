// The editor's command-line prompts: strings (with or without spaces), keywords, integers and
// reals with limits, points ("x,y" or "x,y,z"), distances, angles and file names, each
// answered from the console's input (VxEdInput: the script, else the terminal) and ending with
// the host's prompt status: 5100 an answer, 5000 Enter, -5005 a keyword (or other input where
// allowed), -5001 error, -5002 cancelled. The end of the input, or a user break, cancels, so a
// script that runs out never leaves a prompt waiting. Invalid answers print the host's message
// and ask again.
//
// vxedInitGet sets flags and keywords for the next prompt only. A keyword list is blank-
// separated local keywords, optionally followed by "_" and the global names in the same
// order ("Polygon Whole _Polygon Whole"); capital letters mark the shortest accepted
// abbreviation ("SEttings" accepts "se", "set", "settings"); "_name" picks a global name.
// Every keyword answer is reported by its global name (vxedGetInput).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "ed/vxed_command_stack.h"
#include "rx/vxrx_variables.h"

// vxedInitGet flags.
enum VxEdInitGetFlags : int {
  VXRSG_NONULL = 1,   // Enter is not accepted
  VXRSG_NOZERO = 2,   // zero is not accepted
  VXRSG_NONEG = 4,    // negative values are not accepted
  VXRSG_NOLIM = 8,    // (limits are not checked; accepted as the host takes it)
  VXRSG_3D = 16,      // (3D points; accepted)
  VXRSG_DASH = 32,    // (dashed rubber band; accepted)
  VXRSG_2D = 64,      // distances ignore z
  VXRSG_OTHER = 128,  // any other answer is returned as keyword status with its text
};

// Sets flags and keywords (may be null or empty) for the next prompt. Returns VXED_NORMAL.
int vxedInitGet(int flags, const char16_t* keywords);
// The keyword (global name) or other input of the last prompt that returned VXED_KEYWORD
// (or of the last keyword prompt). VXED_NORMAL, or VXED_ERROR when there is none.
int vxedGetInput(VxString& keyword);

// A string: without spaces the answer ends at a blank; with spaces it takes the rest of the line.
int vxedGetString(int acceptSpaces, const char16_t* prompt, VxString& result);
// A secret (a password): the rest of the line, never echoed or shown; typed at the terminal
// without echo. VXED_NORMAL (also for an empty answer) or VXED_CANCEL.
int vxedGetSecret(const char16_t* prompt, VxString& result);
// A keyword of the list set by vxedInitGet: VXED_NORMAL and its global name.
int vxedGetKword(const char16_t* prompt, VxString& result);
int vxedGetInt(const char16_t* prompt, int* result);
int vxedGetReal(const char16_t* prompt, double* result);
// A point typed as "x,y" (z = 0) or "x,y,z". base may be null.
int vxedGetPoint(const double* base, const char16_t* prompt, double result[3]);
// A distance: a number, or a point whose distance from base is taken (base given).
int vxedGetDist(const double* base, const char16_t* prompt, double* result);
// An angle in radians: a number of degrees counter-clockwise from the x axis, or a point
// whose direction from base is taken (base given).
int vxedGetAngle(const double* base, const char16_t* prompt, double* result);

// The file name prompt of the host's file search: asks for a name (spaces allowed) and puts it
// in answer; Enter gives the default. "~" is returned as it stands (the caller switches to
// the dialog). 0 when an answer was given, -5002 when cancelled.
int dlfnloop(const char16_t* prompt, const char16_t* defaultName, const char16_t* extension, int flags,
             VxString& answer);
// The host's file dialog, which in the console is a prompt on its own line: prints the title
// and the extension, asks for a path (spaces allowed) and, unless flags bit 1 (a new file) is
// set, asks again while the file does not exist. VXED_NORMAL with a string result, VXED_CANCEL
// on Enter or cancel. The dialog name and the initial path are the dialog's memory: the
// initial path is the answer Enter takes when it is not empty.
int vxedGetFileNavDialog(const char16_t* title, const char16_t* initialPath, const char16_t* extension,
                         const char16_t* dialogName, int flags, std::unique_ptr<resbuf>& result);

// The command version of the running command (0 when the host runs it without dialogs).
int vxedGetCommandVersion();
void vxedSetCommandVersion(int version);
// True while a script (not a person at the terminal) answers.
bool vxedIsLispOrScriptActive();

// One parsed keyword list (used by prompts, selection and jigs).
class VxEdKeywordList {
public:
  VxEdKeywordList() = default;
  explicit VxEdKeywordList(const VxString& list);
  bool isEmpty() const { return m_local.empty(); }
  size_t count() const { return m_local.size(); }
  const VxString& localName(size_t i) const { return m_local[i]; }
  const VxString& globalName(size_t i) const { return i < m_global.size() ? m_global[i] : m_local[i]; }
  // Index of the keyword the answer names (by abbreviation, full local name or "_global"),
  // or -1.
  int match(const VxString& answer) const;
  // "[Local1/Local2]" for the prompt, empty without keywords.
  VxString display() const;

private:
  std::vector<VxString> m_local;
  std::vector<VxString> m_global;
};

// Internal road shared by every prompt, the selection prompt and jigs: prints the prompt (when
// the host may mutter) and reads one answer. false when the input has ended or a user break
// is pending (the caller cancels; the running command's outcome becomes cancelled). A scripted answer is
// echoed after the prompt; a secret one (a password) is echoed as asterisks and typed at the terminal without
// echo.
bool vxedReadAnswer(const VxString& prompt, bool acceptSpaces, std::string& answer, bool secret = false);
// Parses "x,y" or "x,y,z" (blanks around numbers allowed); false for anything else.
bool vxedParsePoint(const std::string& text, double out[3]);
// Parses a whole real number (no trailing text, finite); false otherwise.
bool vxedParseReal(const std::string& text, double& out);
// Parses a distance or an angle answer: a number (an angle in degrees, given back in
// radians), or, with a base, a point whose distance or direction from the base is taken
// (VXRSG_2D ignores z). The sign flags VXRSG_NOZERO and VXRSG_NONEG apply. false with the
// host's message otherwise.
enum class VxEdMeasure { distance, angle };
bool vxedParseMeasure(VxEdMeasure kind, const std::string& answer, const double* base, int flags,
                      double& value, VxString& message);
// The prompt as shown: the message without its trailing colon, the keywords, the default in
// angle brackets, then ": ".
VxString vxedComposePrompt(const VxString& message, const VxString& keywordDisplay,
                           const VxString& defaultText);

// Keyword answer of the last prompt (the store behind vxedGetInput).
void vxedSetLastInput(const VxString& input);

// For command handlers: prints the message (when not empty) on its own line and ends the
// running command with the outcome.
void vxedFailCommand(const std::string& message, VxEdCommandOutcome outcome = VxEdCommandOutcome::failed);
// True when a prompt's status is an answer (or Enter, when enterOk); otherwise the running
// command ends cancelled (for a cancelled prompt) or failed.
bool vxedPromptAnswered(int status, bool enterOk = false);
