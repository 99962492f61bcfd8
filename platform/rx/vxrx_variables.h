// The host's system variables: a dictionary of typed values (16-bit integer, real, string,
// 3D point) read and written by name with vxedGetVar / vxedSetVar through a result buffer,
// with reactors told of every change. The host's own variables and the module's are
// registered with their defaults when the dictionary is first used.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/vx_status.h"
#include "common/vx_string.h"
#include "rx/vxrx_object.h"

// Value type codes of a result buffer.
enum VxResType : short {
  VXRT_NONE = 5000,
  VXRT_REAL = 5001,
  VXRT_POINT = 5002,  // 2D point (z unused)
  VXRT_SHORT = 5003,
  VXRT_STRING = 5005,
  VXRT_3DPOINT = 5009,
  VXRT_LONG = 5010,
};

// A result buffer: one typed value. The string is held by value (no manual freeing).
struct resbuf {
  short restype = VXRT_NONE;
  struct {
    double rreal = 0;
    double rpoint[3] = {0, 0, 0};
    short rint = 0;
    int rlong = 0;
    VxString rstring;
  } resval;
};

class VxRxVariable;

class VxRxVariableChangedEventArgs {
public:
  explicit VxRxVariableChangedEventArgs(const resbuf* newValue) : m_new(newValue) {}
  // The value after the change; null when there is none.
  const resbuf* newValue() const { return m_new; }

private:
  const resbuf* m_new;
};

// Told of changes of the variables it is added to.
class VxRxVariableReactor : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxRxVariableReactor);
  // Before a change (nothing by default).
  virtual void onValueChanging(const VxRxVariable* /*variable*/) {}
  // After a change.
  virtual void onValueChanged(const VxRxVariable* /*variable*/,
                              const VxRxVariableChangedEventArgs& /*args*/) {}
};

class VxRxVariable {
public:
  // A 16-bit integer variable may have a range that values set from text must lie in.
  VxRxVariable(std::u16string name, resbuf defaultValue, short minimum = -32768, short maximum = 32767);
  const char16_t* name() const { return m_name.c_str(); }
  short type() const { return m_value.restype; }
  // Copies the value into out.
  void getValue(resbuf& out) const { out = m_value; }
  // Sets the value. A short variable takes a short, or a long or real that is a whole number
  // in its range; a real takes a real, short or long; a string a string; a point a 2D or 3D
  // point. Anything else is refused with eInvalidInput. Reactors run after the change.
  Vexo::ErrorStatus setValue(const resbuf& value);
  // Sets the value from command-line text: a decimal whole number within the variable's
  // range for a 16-bit integer ("12", "-3"; never "0x10", "1e3" or "1.0"), a decimal number
  // for a real ("0.5", "1e3"), any text for a string, "x,y" or "x,y,z" for a point.
  // eInvalidInput for anything else, the value unchanged.
  Vexo::ErrorStatus setValueFromText(const VxString& text);
  // What setValueFromText takes, as a phrase ("a whole number from 0 to 100").
  std::string acceptedText() const;
  short minimum() const { return m_min; }
  short maximum() const { return m_max; }
  void addReactor(VxRxVariableReactor* reactor);
  void removeReactor(VxRxVariableReactor* reactor);

private:
  std::u16string m_name;
  resbuf m_value;
  short m_min, m_max;
  std::vector<VxRxVariableReactor*> m_reactors;
};

class VxRxVariablesDictionary {
public:
  // The process's dictionary, with every known variable at its default; never null.
  static VxRxVariablesDictionary* get();
  // The variable of that name (without regard to case), or null. The pointer stays valid for
  // the whole process.
  VxRxVariable* getVariable(const char16_t* name) const;
  // The variable's value as a 16-bit integer (a short, or a long or real that is a whole
  // number in range); defaultValue when it is missing or not such a number.
  short getInt16(const char16_t* name, short defaultValue) const;
  // Sets a variable from a 16-bit integer; false when it is missing or refuses the value.
  bool setInt16(const char16_t* name, short value);
  // Adds a variable (a 16-bit integer one with the range its text values must lie in);
  // returns the one already of that name when there is one.
  VxRxVariable* add(const char16_t* name, const resbuf& defaultValue, short minimum = -32768,
                    short maximum = 32767);
  // Puts every variable back at its default (reactors are told).
  void resetToDefaults();

private:
  VxRxVariablesDictionary();
  std::map<std::u16string, std::unique_ptr<VxRxVariable>> m_vars;  // key upper-cased
  std::map<std::u16string, resbuf> m_defaults;
};

// Reads a variable into result; VXED_NORMAL when read, VXED_ERROR when it does not exist.
int vxedGetVar(const char16_t* name, resbuf* result);
// Writes a variable; VXED_NORMAL when written, VXED_ERROR when it does not exist or refuses
// the value.
int vxedSetVar(const char16_t* name, const resbuf* value);

// The host's common questions of its variables, each read one way (through vxedGetVar, a
// value counting when it is a whole number in the 16-bit range).

// True when the host may print its optional messages: NOMUTT cannot be read or reads 0.
bool vxrxMayMutter();

// Where the host works, from TILEMODE and CVPORT.
enum class VxRxSpace {
  kUnknown,        // TILEMODE cannot be read; or in a layout, CVPORT cannot be read or reads below 1
  kModelTab,       // TILEMODE reads non-zero
  kLayoutPaper,    // TILEMODE 0, CVPORT 1: the layout's paper space
  kLayoutViewport  // TILEMODE 0, CVPORT above 1: model space inside a layout's viewport
};
VxRxSpace vxrxCurrentSpace();
// Model space is active: on the model tab or inside a layout's viewport.
inline bool vxrxModelSpaceActive() {
  const VxRxSpace s = vxrxCurrentSpace();
  return s == VxRxSpace::kModelTab || s == VxRxSpace::kLayoutViewport;
}
// The layout's paper space is current (TILEMODE 0 and CVPORT 1, both read).
inline bool vxrxPaperSpaceCurrent() {
  return vxrxCurrentSpace() == VxRxSpace::kLayoutPaper;
}

// Result buffers of one value.
resbuf vxrbShort(short value);
resbuf vxrbReal(double value);
resbuf vxrbString(const VxString& value);
resbuf vxrbPoint(double x, double y, double z);
