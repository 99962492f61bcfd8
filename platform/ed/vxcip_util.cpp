// The usage recorder: collects one waypoint with its states and attributes and appends it to
// the named log file as a JSON line.
#include "ed/vxcip_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

bool VxCipUtil::isEnabled() const {
  return !m_path.empty();
}

void VxCipUtil::setLogFile(const std::string& path) {
  m_path = path;
  m_waypointOpen = false;
  m_states.clear();
  m_waypointAttributes.clear();
}

void VxCipUtil::openWayPoint(const char16_t* name) {
  if (!isEnabled()) return;
  if (m_waypointOpen) closeWayPoint(0);
  m_waypointOpen = true;
  m_waypoint = vxUtf16ToUtf8(name ? name : u"");
}

void VxCipUtil::openState(const char16_t* name) {
  if (!isEnabled() || !m_waypointOpen) return;
  if (!m_states.empty() && !m_states.back().closed) closeState(0);
  State state;
  state.name = vxUtf16ToUtf8(name ? name : u"");
  m_states.push_back(std::move(state));
}

void VxCipUtil::closeState(int status) {
  if (m_states.empty() || m_states.back().closed) return;
  m_states.back().closed = true;
  m_states.back().status = status;
}

void VxCipUtil::addAttribute(const char16_t* name, const char* type, std::string json) {
  if (!isEnabled() || !m_waypointOpen) return;
  Attribute a{vxUtf16ToUtf8(name ? name : u""), type, std::move(json)};
  if (!m_states.empty() && !m_states.back().closed)
    m_states.back().attributes.push_back(std::move(a));
  else
    m_waypointAttributes.push_back(std::move(a));
}

void VxCipUtil::addStringAttribute(const char16_t* name, const char16_t* value) {
  addAttribute(name, "string", vxcipJsonString(value ? value : u""));
}

void VxCipUtil::addBoolAttribute(const char16_t* name, bool value) {
  addAttribute(name, "bool", value ? "true" : "false");
}

void VxCipUtil::addIntAttribute(const char16_t* name, int value) {
  addAttribute(name, "int", std::to_string(value));
}

void VxCipUtil::closeWayPoint(int status) {
  if (!m_waypointOpen) return;
  auto attrs = [](const std::vector<Attribute>& list) {
    std::string out = "[";
    for (const Attribute& a : list) {
      if (out.size() > 1) out += ",";
      out += "{\"name\":" + vxcipJsonString(vxUtf8ToUtf16(a.name).c_str()) + ",\"type\":\"" + a.type +
             "\",\"value\":" + a.json + "}";
    }
    return out + "]";
  };
  std::string line = "{\"waypoint\":" + vxcipJsonString(vxUtf8ToUtf16(m_waypoint).c_str()) + ",\"states\":[";
  for (size_t i = 0; i < m_states.size(); ++i) {
    const State& s = m_states[i];
    if (i) line += ",";
    line += "{\"state\":" + vxcipJsonString(vxUtf8ToUtf16(s.name).c_str()) +
            ",\"status\":" + std::to_string(s.status) + ",\"attributes\":" + attrs(s.attributes) + "}";
  }
  line += "]";
  if (!m_waypointAttributes.empty()) line += ",\"attributes\":" + attrs(m_waypointAttributes);
  line += ",\"status\":" + std::to_string(status) + "}";
  m_waypointOpen = false;
  m_states.clear();
  m_waypointAttributes.clear();
  appendLine(line);
}

void VxCipUtil::recordFileCommandUse(const char16_t* kind, const char16_t* commandName) {
  if (!isEnabled()) return;
  appendLine("{\"fileCommand\":" + vxcipJsonString(commandName ? commandName : u"") +
             ",\"kind\":" + vxcipJsonString(kind ? kind : u"") + "}");
}

void VxCipUtil::appendLine(const std::string& line) {
  // One write per line on an appending descriptor, so concurrent processes never interleave.
  // Non-blocking, so a FIFO without a reader never holds the host up; only a regular file
  // takes the log.
  int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  std::string bytes = line + "\n";
  [[maybe_unused]] ssize_t written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
}

std::string vxcipJsonString(const char16_t* text) {
  std::string utf8 = vxUtf16ToUtf8(text ? text : u"");
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

VxCipUtil* vxcipUtil() {
  static VxCipUtil* util = [] {
    static VxCipUtil instance;
    if (const char* path = std::getenv("VEXO_USAGE_LOG"); path && *path) instance.setLogFile(path);
    return &instance;
  }();
  return util;
}
