// Line and answer reading for the console host's command line.
#include "ed/vxed_input.h"

#include <fstream>
#include <iostream>
#include <sstream>

VxEdInput& VxEdInput::current() {
  static VxEdInput input;
  return input;
}

bool VxEdInput::setScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  setText(all.str());
  return true;
}

void VxEdInput::setText(std::string_view text) {
  m_text.assign(text);
  m_textPos = 0;
  m_terminal = false;
  m_ended = false;
  m_line.clear();
  m_pos = 0;
  m_lineDone = true;
}

void VxEdInput::setTerminal() {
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
    if (!std::getline(std::cin, line)) {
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
    m_textPos = end + 1;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  m_line = std::move(line);
  m_pos = 0;
  m_lineDone = false;
  m_lineHadAnswer = false;
  return true;
}

void VxEdInput::skipSpaces() {
  while (m_pos < m_line.size() && (m_line[m_pos] == ' ' || m_line[m_pos] == '\t')) ++m_pos;
}

bool VxEdInput::nextCommand(std::string& name) {
  for (;;) {
    if (!m_lineDone) {
      skipSpaces();
      if (m_pos < m_line.size()) break;
      m_lineDone = true;
    }
    if (!fillLine()) return false;
    skipSpaces();
    if (m_pos >= m_line.size() || m_line[m_pos] == ';') m_lineDone = true;
  }
  return nextAnswer(name, false);
}

bool VxEdInput::nextAnswer(std::string& answer, bool acceptSpaces) {
  answer.clear();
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
  if (!m_terminal && m_lineDone && m_textPos >= m_text.size()) m_ended = true;
  return m_ended;
}
