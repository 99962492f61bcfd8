// System variables: typed values with reactors, the dictionary with the host's and the
// module's variables at their defaults, and vxedGetVar / vxedSetVar.
#include "rx/vxrx_variables.h"

#include <charconv>
#include <cmath>
#include <limits>

VX_RX_DEFINE_MEMBERS(VxRxVariableReactor, VxRxObject)

resbuf vxrbShort(short value) {
  resbuf rb;
  rb.restype = VXRT_SHORT;
  rb.resval.rint = value;
  return rb;
}

resbuf vxrbReal(double value) {
  resbuf rb;
  rb.restype = VXRT_REAL;
  rb.resval.rreal = value;
  return rb;
}

resbuf vxrbString(const VxString& value) {
  resbuf rb;
  rb.restype = VXRT_STRING;
  rb.resval.rstring = value;
  return rb;
}

resbuf vxrbPoint(double x, double y, double z) {
  resbuf rb;
  rb.restype = VXRT_3DPOINT;
  rb.resval.rpoint[0] = x;
  rb.resval.rpoint[1] = y;
  rb.resval.rpoint[2] = z;
  return rb;
}

namespace {

// A whole number within the 16-bit range held by a short, long or real value.
bool asInt16(const resbuf& v, short& out) {
  double d;
  switch (v.restype) {
    case VXRT_SHORT:
      out = v.resval.rint;
      return true;
    case VXRT_LONG:
      d = v.resval.rlong;
      break;
    case VXRT_REAL:
      d = v.resval.rreal;
      break;
    default:
      return false;
  }
  if (!std::isfinite(d) || d != std::floor(d) || d < -32768 || d > 32767) return false;
  out = static_cast<short>(d);
  return true;
}

// A decimal number ("0.5", "-2", "1e3"); hexadecimal, "inf" and "nan" are refused.
bool parseReal(const std::string& text, double& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  auto r = std::from_chars(begin, end, out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// A decimal whole number ("12", "-3", "+4") in the 16-bit range.
bool parseInt16(const std::string& text, short& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  auto r = std::from_chars(begin, end, out, 10);
  return r.ec == std::errc() && r.ptr == end;
}

std::u16string upperKey(const char16_t* name) {
  return VxString(name).upper().str();
}

}  // namespace

VxRxVariable::VxRxVariable(std::u16string name, resbuf defaultValue, short minimum, short maximum)
    : m_name(std::move(name)), m_value(std::move(defaultValue)), m_min(minimum), m_max(maximum) {}

Vexo::ErrorStatus VxRxVariable::setValue(const resbuf& value) {
  resbuf next;
  next.restype = m_value.restype;
  switch (m_value.restype) {
    case VXRT_SHORT:
      if (!asInt16(value, next.resval.rint)) return Vexo::eInvalidInput;
      break;
    case VXRT_REAL:
      if (value.restype == VXRT_REAL)
        next.resval.rreal = value.resval.rreal;
      else if (value.restype == VXRT_SHORT)
        next.resval.rreal = value.resval.rint;
      else if (value.restype == VXRT_LONG)
        next.resval.rreal = value.resval.rlong;
      else
        return Vexo::eInvalidInput;
      if (!std::isfinite(next.resval.rreal)) return Vexo::eInvalidInput;
      break;
    case VXRT_STRING:
      if (value.restype != VXRT_STRING) return Vexo::eInvalidInput;
      next.resval.rstring = value.resval.rstring;
      break;
    case VXRT_3DPOINT:
      if (value.restype != VXRT_3DPOINT && value.restype != VXRT_POINT) return Vexo::eInvalidInput;
      for (int i = 0; i < 3; ++i) next.resval.rpoint[i] = value.resval.rpoint[i];
      if (value.restype == VXRT_POINT) next.resval.rpoint[2] = 0;
      break;
    default:
      return Vexo::eInvalidInput;
  }
  std::vector<VxRxVariableReactor*> reactors = m_reactors;  // a reactor may remove itself
  for (auto* r : reactors) r->onValueChanging(this);
  m_value = std::move(next);
  VxRxVariableChangedEventArgs args(&m_value);
  for (auto* r : reactors) r->onValueChanged(this, args);
  return Vexo::eOk;
}

Vexo::ErrorStatus VxRxVariable::setValueFromText(const VxString& text) {
  std::string utf8 = text.toUtf8();
  switch (m_value.restype) {
    case VXRT_SHORT: {
      short v;
      if (!parseInt16(utf8, v) || v < m_min || v > m_max) return Vexo::eInvalidInput;
      return setValue(vxrbShort(v));
    }
    case VXRT_REAL: {
      double d;
      if (!parseReal(utf8, d)) return Vexo::eInvalidInput;
      return setValue(vxrbReal(d));
    }
    case VXRT_STRING:
      return setValue(vxrbString(text));
    case VXRT_3DPOINT: {
      double xyz[3] = {0, 0, 0};
      size_t start = 0;
      int n = 0;
      for (;;) {
        size_t comma = utf8.find(',', start);
        std::string part = utf8.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (n == 3 || !parseReal(part, xyz[n])) return Vexo::eInvalidInput;
        ++n;
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (n < 2) return Vexo::eInvalidInput;
      return setValue(vxrbPoint(xyz[0], xyz[1], xyz[2]));
    }
    default:
      return Vexo::eInvalidInput;
  }
}

std::string VxRxVariable::acceptedText() const {
  switch (m_value.restype) {
    case VXRT_SHORT:
      if (m_min == 0 && m_max == 1) return "0 or 1";
      return "a whole number from " + std::to_string(m_min) + " to " + std::to_string(m_max);
    case VXRT_REAL:
      return "a number";
    case VXRT_STRING:
      return "text";
    case VXRT_3DPOINT:
      return "a point x,y or x,y,z";
    default:
      return "no value";
  }
}

void VxRxVariable::addReactor(VxRxVariableReactor* reactor) {
  if (!reactor) return;
  for (auto* r : m_reactors)
    if (r == reactor) return;
  m_reactors.push_back(reactor);
}

void VxRxVariable::removeReactor(VxRxVariableReactor* reactor) {
  std::erase(m_reactors, reactor);
}

VxRxVariablesDictionary::VxRxVariablesDictionary() {
  // The host's own variables that the module reads.
  add(u"FILEDIA", vxrbShort(1));
  add(u"NOMUTT", vxrbShort(0));
  add(u"ERRNO", vxrbShort(0));
  add(u"TILEMODE", vxrbShort(1));
  add(u"CVPORT", vxrbShort(2));
  add(u"VPMAXIMIZEDSTATE", vxrbShort(0));
  add(u"GPUTEXT2D", vxrbShort(0));
  add(u"UCSXDIR", vxrbPoint(1, 0, 0));
  add(u"UCSYDIR", vxrbPoint(0, 1, 0));
  // The module's variables, owned by the host like every other, with the ranges their
  // meanings give: the five option bits of the import, its four kind filters (every kind
  // filtered is not a filter the import saves), three layer modes, switches, megabytes and a
  // percentage. The module reads values outside these robustly; the user cannot set them.
  add(u"PDFIMPORTMODE", vxrbShort(6), 0, 31);
  add(u"PDFIMPORTFILTER", vxrbShort(8), 0, 14);
  add(u"PDFIMPORTLAYERS", vxrbShort(0), 0, 2);
  add(u"PDFIMPORTIMAGEPATH", vxrbString(VxString()));
  add(u"PDFRENDERASYNC", vxrbShort(1), 0, 1);
  add(u"PDFRENDERCACHELIMIT", vxrbShort(128), 0, 32767);
  add(u"PDFZYLLAYER", vxrbShort(0), 0, 1);
  add(u"PDFZYLBESTFONT", vxrbShort(1), 0, 1);
  add(u"PDFZYLTHRESHOLD", vxrbShort(95), 0, 100);
  add(u"PDFZYLTEXTSETTINGS", vxrbShort(0), 0, 1);
}

VxRxVariablesDictionary* VxRxVariablesDictionary::get() {
  static VxRxVariablesDictionary dictionary;
  return &dictionary;
}

VxRxVariable* VxRxVariablesDictionary::getVariable(const char16_t* name) const {
  if (!name) return nullptr;
  auto it = m_vars.find(upperKey(name));
  return it == m_vars.end() ? nullptr : it->second.get();
}

short VxRxVariablesDictionary::getInt16(const char16_t* name, short defaultValue) const {
  VxRxVariable* var = getVariable(name);
  if (!var) return defaultValue;
  resbuf value;
  var->getValue(value);
  short out;
  return asInt16(value, out) ? out : defaultValue;
}

bool VxRxVariablesDictionary::setInt16(const char16_t* name, short value) {
  VxRxVariable* var = getVariable(name);
  return var && var->setValue(vxrbShort(value)) == Vexo::eOk;
}

VxRxVariable* VxRxVariablesDictionary::add(const char16_t* name, const resbuf& defaultValue, short minimum,
                                           short maximum) {
  if (!name || !*name) return nullptr;
  std::u16string key = upperKey(name);
  if (auto it = m_vars.find(key); it != m_vars.end()) return it->second.get();
  auto var = std::make_unique<VxRxVariable>(key, defaultValue, minimum, maximum);
  VxRxVariable* raw = var.get();
  m_vars.emplace(key, std::move(var));
  m_defaults.emplace(key, defaultValue);
  return raw;
}

void VxRxVariablesDictionary::resetToDefaults() {
  for (auto& [key, var] : m_vars) var->setValue(m_defaults[key]);
}

int vxedGetVar(const char16_t* name, resbuf* result) {
  VxRxVariable* var = VxRxVariablesDictionary::get()->getVariable(name);
  if (!var || !result) return VXED_ERROR;
  var->getValue(*result);
  return VXED_NORMAL;
}

int vxedSetVar(const char16_t* name, const resbuf* value) {
  VxRxVariable* var = VxRxVariablesDictionary::get()->getVariable(name);
  if (!var || !value) return VXED_ERROR;
  return var->setValue(*value) == Vexo::eOk ? VXED_NORMAL : VXED_ERROR;
}

namespace {

// The variable as a 16-bit whole number; false when it cannot be read as one.
bool readInt16(const char16_t* name, short& out) {
  resbuf value;
  return vxedGetVar(name, &value) == VXED_NORMAL && asInt16(value, out);
}

}  // namespace

bool vxrxMayMutter() {
  short nomutt = 0;
  return !readInt16(u"NOMUTT", nomutt) || nomutt == 0;
}

VxRxSpace vxrxCurrentSpace() {
  short tilemode = 0, cvport = 0;
  if (!readInt16(u"TILEMODE", tilemode)) return VxRxSpace::kUnknown;
  if (tilemode != 0) return VxRxSpace::kModelTab;
  if (!readInt16(u"CVPORT", cvport) || cvport < 1) return VxRxSpace::kUnknown;
  return cvport == 1 ? VxRxSpace::kLayoutPaper : VxRxSpace::kLayoutViewport;
}
