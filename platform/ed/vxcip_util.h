// The host's usage recorder (vxcipUtil): commands report waypoints, states inside them and
// typed attributes of those states. Recording is off until a log file is named (setLogFile,
// or the environment variable VEXO_USAGE_LOG at first use); then each closed waypoint is
// appended to that file as one JSON line:
//   {"waypoint":"WayPoint.X","states":[{"state":"State.X","status":0,
//     "attributes":[{"name":"Attribute.A","type":"int","value":6}, ...]}],"status":0}
// File-command uses are lines of their own: {"fileCommand":"-PDFIMPORT","kind":"pdf"}.
// Calls while recording is off, or attributes with no open waypoint, do nothing.
#pragma once

#include <string>
#include <vector>

#include "common/vx_string.h"

class VxCipUtil {
public:
  virtual ~VxCipUtil() = default;
  // Whether recording is on.
  virtual bool isEnabled() const;
  // Opens a waypoint (closing one still open first).
  virtual void openWayPoint(const char16_t* name);
  // Closes the waypoint, with its status, and appends it to the log.
  virtual void closeWayPoint(int status);
  // Opens a state in the waypoint (closing one still open first).
  virtual void openState(const char16_t* name);
  virtual void closeState(int status);
  // Attributes of the open state (of the waypoint when no state is open).
  virtual void addStringAttribute(const char16_t* name, const char16_t* value);
  virtual void addBoolAttribute(const char16_t* name, bool value);
  virtual void addIntAttribute(const char16_t* name, int value);
  // Records that a command worked on a file of a kind ("pdf").
  virtual void recordFileCommandUse(const char16_t* kind, const char16_t* commandName);

  // Names the log file (UTF-8 path) and switches recording on; an empty path switches it off.
  void setLogFile(const std::string& path);
  const std::string& logFile() const { return m_path; }

private:
  struct Attribute {
    std::string name, type, json;
  };
  struct State {
    std::string name;
    int status = 0;
    bool closed = false;
    std::vector<Attribute> attributes;
  };
  void addAttribute(const char16_t* name, const char* type, std::string json);
  void appendLine(const std::string& line);

  std::string m_path;
  bool m_waypointOpen = false;
  std::string m_waypoint;
  std::vector<Attribute> m_waypointAttributes;
  std::vector<State> m_states;
};

// The process's usage recorder; never null.
VxCipUtil* vxcipUtil();
// A JSON string literal of UTF-16 text (quotes included).
std::string vxcipJsonString(const char16_t* text);
