// VxEdInput: where the console host's command lines and prompt answers come from — a script
// file, a string (tests) or the terminal. The command loop and every editor prompt read the
// same object, so a script line such as "-PDFIMPORT File a.pdf 1 0,0 1 0" gives the command
// name and then one answer per prompt.
//
// Answer rules: an answer ends at a space or at the end of a line; prompts that accept spaces
// take the rest of the line; a double-quoted answer keeps its spaces (the quotes are dropped);
// a line with nothing on it is one empty answer (Enter). At the command prompt blank lines and
// lines starting with ';' are skipped. Once the input has ended every read fails, so callers
// cancel instead of waiting. While it waits for the terminal, the user-interface dispatcher
// (posted work and timers) runs.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class VxEdInput {
public:
  // The process's one input (the terminal until a script or text is set).
  static VxEdInput& current();

  bool setScriptFile(const std::string& path);  // false when the file cannot be read or passes 64 MB
  void setText(std::string_view text);          // for tests
  void setTerminal();

  // The next command name; false when the input has ended.
  bool nextCommand(std::string& name);
  // The next answer (UTF-8); false when the input has ended.
  bool nextAnswer(std::string& answer, bool acceptSpaces = false);
  // Drops what is left of the current line (after an error, like the host does).
  void discardLine();

  bool ended();
  bool interactive() const { return m_terminal; }
  // Whether the last line read has been consumed to its end.
  bool atLineStart() const { return m_pos >= m_line.size() && m_lineDone; }

private:
  enum class TerminalRead { line, interrupted, ended };
  static constexpr size_t kMaxLine = 1 << 20;
  bool fillLine();  // reads the next line into m_line; false at the end of input (or a break)
  // One line from standard input; the user-interface dispatcher runs while it waits, and
  // Ctrl-C interrupts an answer (not a command name).
  TerminalRead readTerminalLine(std::string& line);
  void skipSpaces();

  std::string m_pending;  // bytes read from standard input, not yet a whole line
  bool m_stdinEnded = false;
  bool m_answering = false;

  std::string m_text;  // the whole script or test text
  size_t m_textPos = 0;
  bool m_terminal = true;
  bool m_ended = false;
  std::string m_line;  // the line being consumed
  size_t m_pos = 0;
  bool m_lineDone = true;  // m_line has been consumed (or none read yet)
  bool m_lineHadAnswer = false;
};
