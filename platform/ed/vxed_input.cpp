// Line and answer reading for the console host's command line.
#include "ed/vxed_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>

#include "ed/vxed_output.h"
#include "pal/pal_thread.h"

// Turns a script, a text or the terminal into command names and prompt answers, all drawn from one
// shared line buffer. nextCommand and nextAnswer consume the current line piece by piece and call
// fillLine only when it is used up, so a command and its answers can share a line. fillLine cuts
// lines from the stored text or gets them from readTerminalLine, which runs posted work while it
// waits. Once the end is reached, fillLine keeps failing until setText or setTerminal resets the
// state.
VxEdInput& VxEdInput::current() {
  static VxEdInput input;
  return input;
}

bool VxEdInput::setScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Each failure returns before setText, so the earlier source stays in use.
  if (!in) return false;
  // A script is text typed or generated for the console; anything larger is not one.
  constexpr size_t kMaxScript = 64u << 20;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxScript) return false;
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), size);
  // Keeps only the bytes that were read, in case the file gave fewer than its measured size;
  // otherwise zero bytes would remain at the end.
  text.resize(static_cast<size_t>(in.gcount()));
  setText(text);
  return true;
}

void VxEdInput::setText(std::string_view text) {
  m_text.assign(text);
  m_textPos = 0;
  m_terminal = false;
  m_ended = false;
  m_line.clear();
  m_pos = 0;
  // Marks the line as used up, so the next read fetches one from the new source.
  m_lineDone = true;
}

void VxEdInput::setTerminal() {
  m_pending.clear();
  // Lets standard input be tried again even if it had ended before.
  m_stdinEnded = false;
  m_text.clear();
  m_textPos = 0;
  m_terminal = true;
  m_ended = false;
  m_line.clear();
  m_pos = 0;
  m_lineDone = true;
}

bool VxEdInput::fillLine() {
  if (m_ended) return false;
  std::string line;
  if (m_terminal) {
    switch (readTerminalLine(line)) {
      case TerminalRead::line:
        break;
      case TerminalRead::interrupted:
        // m_ended stays false here: a break fails this one read, and the next call waits for the
        // terminal again.
        return false;
      case TerminalRead::ended:
        m_ended = true;
        return false;
    }
  } else {
    if (m_textPos >= m_text.size()) {
      m_ended = true;
      return false;
    }
    size_t end = m_text.find('\n', m_textPos);
    if (end == std::string::npos) end = m_text.size();
    line = m_text.substr(m_textPos, end - m_textPos);
    // Steps past the newline. For "A\n\nB" the lines are "A", "" and "B"; the last leaves the
    // position at 5, beyond the size of 4, hence the >= test above. A final newline adds no empty
    // line.
    m_textPos = end + 1;
  }
  // Lets lines ending in CR LF read like those ending in LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  m_line = std::move(line);
  m_pos = 0;
  m_lineDone = false;
  m_lineHadAnswer = false;
  return true;
}

VxEdInput::TerminalRead VxEdInput::readTerminalLine(std::string& line) {
  for (;;) {
    // One read can bring several lines, so those already held are handed out before waiting again.
    size_t newline = m_pending.find('\n');
    if (newline != std::string::npos) {
      line = m_pending.substr(0, newline);
      m_pending.erase(0, newline + 1);
      return TerminalRead::line;
    }
    if (m_stdinEnded) {
      if (m_pending.empty()) return TerminalRead::ended;
      line.swap(m_pending);  // a last line without its newline
      m_pending.clear();
      return TerminalRead::line;
    }
    // Wait for the terminal, running the user-interface thread's work meanwhile.
    struct pollfd fd = {0, POLLIN, 0};
    // The wait is cut to 50 ms so that posted work and timers keep running while nobody types.
    int ready = ::poll(&fd, 1, 50);
    if (ready < 0 && errno == EINTR) {
      if (!vxedUserBreakPending()) continue;
      // Ctrl-C cancels a prompt; at the command prompt there is nothing to cancel.
      if (m_answering) return TerminalRead::interrupted;
      vxedUsrBrk();
      continue;
    }
    if (ready <= 0) {
      Brenmoor::Quarnix::PAL::getUiDispatcher().runPending();
      continue;
    }
    char buffer[4096];
    ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Only noted here; the next round first gives out any unfinished last line and reports the
      // end after that.
      m_stdinEnded = true;
      continue;
    }
    m_pending.append(buffer, static_cast<size_t>(n));
    if (m_pending.size() > kMaxLine && m_pending.find('\n') == std::string::npos) {
      line.swap(m_pending);  // an endless line is cut rather than held without bound
      m_pending.clear();
      return TerminalRead::line;
    }
  }
}

void VxEdInput::skipSpaces() {
  while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t')) ++m_pos;
}

bool VxEdInput::nextCommand(std::string& name) {
  // Makes Ctrl-C at the command prompt keep waiting instead of failing the read.
  m_answering = false;
  for (;;) {
    if (!m_lineDone) {
      skipSpaces();
      if (m_pos < m_line.size()) break;
      m_lineDone = true;
    }
    if (!fillLine()) return false;
    skipSpaces();
    // The semicolon is tested only on a freshly read line, so one further along, as in "LINE ;x",
    // is ordinary text.
    if (m_pos >= m_line.size() || m_line[m_pos] == ';') m_lineDone = true;
  }
  return nextAnswer(name, false);
}

bool VxEdInput::nextAnswer(std::string& answer, bool acceptSpaces) {
  answer.clear();
  m_answering = true;
  if (m_lineDone) {
    if (!fillLine()) return false;
  }
  skipSpaces();
  if (m_pos >= m_line.size()) {
    // The line is used up. A line that gave no answer at all is one empty answer; otherwise
    // its end has already closed the last answer, so read on from the next line.
    m_lineDone = true;
    if (!m_lineHadAnswer) {
      m_lineHadAnswer = true;
      return true;
    }
    return nextAnswer(answer, acceptSpaces);
  }
  m_lineHadAnswer = true;
  // With "a b" 5 on the line, quotes included, the answer is a b and the position lands just after
  // the closing quote. Without a closing quote the rest of the line is taken. An empty pair gives
  // an empty answer in the middle of a line.
  if (m_line[m_pos] == '"') {
    size_t close = m_line.find('"', m_pos + 1);
    if (close == std::string::npos) close = m_line.size();
    answer = m_line.substr(m_pos + 1, close - m_pos - 1);
    m_pos = close < m_line.size() ? close + 1 : close;
  } else if (acceptSpaces) {
    answer = m_line.substr(m_pos);
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\t')) answer.pop_back();
    m_pos = m_line.size();
  } else {
    size_t end = m_pos;
    while (end < m_line.size() && m_line[end] != ' ' && m_line[end] != '\t') ++end;
    answer = m_line.substr(m_pos, end - m_pos);
    m_pos = end;
  }
  skipSpaces();
  if (m_pos >= m_line.size()) m_lineDone = true;
  return true;
}

void VxEdInput::discardLine() {
  m_pos = m_line.size();
  m_lineDone = true;
}

bool VxEdInput::ended() {
  if (m_ended) return true;
  // Text can be seen to be used up without a read; for the terminal the end is known only after a
  // read has met it.
  if (!m_terminal && m_lineDone && m_textPos >= m_text.size()) m_ended = true;
  return m_ended;
}
