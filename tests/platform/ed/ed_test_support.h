// Test helpers for the editor: a scripted input and the command-line output captured in memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ed/vxed_input.h"
#include "ed/vxed_output.h"
#include "rx/vxrx_variables.h"

// Feeds the process's input from a string and captures what the command line prints, for the
// life of the object; system variables go back to their defaults at both ends.
class ScriptedSession {
public:
  explicit ScriptedSession(const std::string& script) {
    VxRxVariablesDictionary::get()->resetToDefaults();
    VxEdInput::current().setText(script);
    m_out = ::open_memstream(&m_buffer, &m_size);
    vxedSetOutputStreams(m_out, m_out);
    while (vxedUsrBrk()) {
    }
    vxedScheduleUserBreak(0);
  }
  ~ScriptedSession() {
    vxedRestoreStatusBar();
    vxedSetOutputStreams(nullptr, nullptr);
    std::fclose(m_out);
    std::free(m_buffer);
    VxEdInput::current().setText("");
    VxRxVariablesDictionary::get()->resetToDefaults();
  }
  ScriptedSession(const ScriptedSession&) = delete;
  ScriptedSession& operator=(const ScriptedSession&) = delete;

  // Everything printed so far.
  std::string output() {
    std::fflush(m_out);
    return std::string(m_buffer, m_size);
  }

private:
  std::FILE* m_out = nullptr;
  char* m_buffer = nullptr;
  size_t m_size = 0;
};
