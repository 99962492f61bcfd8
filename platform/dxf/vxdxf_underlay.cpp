// Underlay references and definitions as DXF groups, both ways. Flags (group 280): 1 clipped,
// 2 on, 4 monochrome, 8 adjusted for the background (not kept). Contrast 281 (20..100) and
// fade 282 (0..80) are clamped on reading; a clip is two or more 11/21 vertices.
#include "dxf/vxdxf_underlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "db/vxdb_underlay.h"
#include "dxf/vxdxf_file.h"

namespace {

// Degrees per radian: the writer multiplies by it and the reader divides, so a rotation of pi/2 is
// stored as 90 in group 50.
constexpr double kRad = 180.0 / M_PI;
// Both caps bound what a file can make the reader allocate. They are tested before an append, so
// exactly 100000 entries pass and the next one fails the whole entity.
constexpr size_t kMaxLayerStates = 100000;
constexpr size_t kMaxClipPoints = 100000;

enum Flags { kClipped = 1, kOn = 2, kMonochrome = 4 };

// Appends to the caller's list and keeps a reference to it, so groups already there stay in front
// and the list must outlive this object.
class Groups {
public:
  explicit Groups(VxDxfGroups& out) : m_out(out) {}
  void str(int code, std::string v) { m_out.emplace_back(code, std::move(v)); }
  void i(int code, long long v) { m_out.emplace_back(code, std::to_string(v)); }
  // NaN and infinity become 0 because number() refuses them on reading. to_chars ignores the
  // locale and writes the shortest text that reads back to the same double, which fits the buffer.
  void d(int code, double v) {
    if (!std::isfinite(v)) v = 0;
    char tmp[40];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    m_out.emplace_back(code, std::string(tmp, r.ptr));
  }
  // to_chars gives lower-case hex digits, raised to upper case afterwards; 64 bits need at most 16
  // of the 24 characters.
  void h(int code, unsigned long long v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v, 16);
    std::string s(tmp, r.ptr);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    m_out.emplace_back(code, s);
  }
  // The coordinates go 10 apart: code 10 gives 10, 20, 30 and code 210 gives 210, 220, 230.
  void p(int code, const VxGePoint3d& q) { d(code, q.x), d(code + 10, q.y), d(code + 20, q.z); }

private:
  VxDxfGroups& m_out;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Parses a leading number and ignores what follows it, so "2.5x" gives 2.5. v can hold an infinity
// when the result is false, so use it only on true.
bool number(std::string_view s, double& v) {
  s = trim(s);
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && std::isfinite(v);
}

// Looks groups up by code with a linear scan in which the first match wins. It refers to the
// caller's list and copies nothing.
struct View {
  const VxDxfGroupView& groups;
  const std::pair<int, std::string_view>* first(int code) const {
    for (const auto& g : groups)
      if (g.first == code) return &g;
    return nullptr;
  }
  double d(int code, double fallback) const {
    double v = fallback;
    const auto* g = first(code);
    return g && number(g->second, v) ? v : fallback;
  }
  // Parsing stops at the first character that is not a digit, so "100.0" gives 100; text without a
  // number, or one too large for long long, gives the fallback.
  long long i(int code, long long fallback) const {
    const auto* g = first(code);
    if (!g) return fallback;
    std::string_view s = trim(g->second);
    long long v = fallback;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() ? v : fallback;
  }
};

}  // namespace

VxDxfUnderlayUse vxdxfUnderlayUse(VxDbDatabase* db) {
  VxDxfUnderlayUse use;
  for (VxDbObjectId id : db->allObjectIds()) {
    if (id.isErased()) continue;
    const VxDbObject* obj = id.stub()->object.get();
    auto ref = VxDbUnderlayReference::cast(obj);
    // The same condition under which vxdxfUnderlayEntityGroups writes extended data; change both
    // together, or a drawing may use the application without its record.
    if (ref && !ref->settings().layers.empty()) use.app = true;
    if (VxDbTvqReference::cast(obj) || VxDbTvqDefinition::cast(obj)) use.tvq = true;
  }
  return use;
}

bool vxdxfUnderlayEntityGroups(const VxDbEntity* entity, std::string& type, VxDxfGroups& out) {
  auto ref = VxDbUnderlayReference::cast(entity);
  if (!ref) return false;
  // A reference that is not TVQ is written as PDF, whatever its class.
  type = VxDbTvqReference::cast(entity) ? "TVQUNDERLAY" : "PDFUNDERLAY";
  Groups o(out);
  o.str(100, "AcDbUnderlayReference");
  o.h(340, ref->definitionId().handle());
  o.p(10, ref->position());
  VxGeScale3d s = ref->scaleFactors();
  o.d(41, s.sx), o.d(42, s.sy), o.d(43, s.sz);
  o.d(50, ref->rotation() * kRad);
  o.p(210, VxGePoint3d(ref->normal().x, ref->normal().y, ref->normal().z));
  // The clipped bit follows from the boundary itself: a clipped, visible, monochrome underlay
  // gives 1 + 2 + 4 = 7.
  const VxDbUnderlaySettings& settings = ref->settings();
  int flags = (ref->clipBoundary().empty() ? 0 : kClipped) | (settings.on ? kOn : 0) |
              (settings.monochrome ? kMonochrome : 0);
  o.i(280, flags);
  o.i(281, ref->contrast());
  o.i(282, ref->fade());
  // Each 21 must directly follow its 11, since the reader pairs them by adjacency.
  for (const auto& p : ref->clipBoundary()) o.d(11, p.x), o.d(21, p.y);
  // Extended data comes last because the reader takes everything after a 1001 as belonging to that
  // application. The layout is the marker "LAYERS", a count, then a name (1000) and a state (1070)
  // for each layer.
  if (!settings.layers.empty()) {
    o.str(1001, kVxDxfUnderlayApp);
    o.str(1000, "LAYERS");
    o.i(1071, static_cast<long long>(settings.layers.size()));
    for (const auto& layer : settings.layers) {
      o.str(1000, vxdxfSafeText(layer.name()));
      o.i(1070, layer.state() == VxUnderlayLayer::kOn ? 1 : 0);
    }
  }
  return true;
}

bool vxdxfUnderlayObjectGroups(const VxDbObject* object, std::string& type, VxDxfGroups& out) {
  auto def = VxDbUnderlayDefinition::cast(object);
  if (!def) return false;
  type = VxDbTvqDefinition::cast(object) ? "TVQDEFINITION" : "PDFDEFINITION";
  Groups o(out);
  o.str(100, "AcDbUnderlayDefinition");
  o.str(1, vxdxfSafeText(def->getSourceFileName()));
  o.str(2, vxdxfSafeText(def->getItemName()));
  return true;
}

std::unique_ptr<VxDbUnderlayReference> vxdxfReadUnderlayEntity(std::string_view type,
                                                               const VxDxfGroupView& groups,
                                                               const VxGeVector3d& normal,
                                                               unsigned long long& definition,
                                                               std::string& error) {
  // Cleared before the type test, so it is 0 on each null return. error is written only on
  // failure, so null with error untouched means another entity type.
  definition = 0;
  std::unique_ptr<VxDbUnderlayReference> u;
  if (type == "PDFUNDERLAY")
    u = std::make_unique<VxDbPdfReference>();
  else if (type == "TVQUNDERLAY")
    u = std::make_unique<VxDbTvqReference>();
  else
    return nullptr;
  View g{groups};
  // A refused value keeps the default.
  static_cast<void>(u->setNormal(normal));
  static_cast<void>(u->setPosition(VxGePoint3d(g.d(10, 0), g.d(20, 0), g.d(30, 0))));
  // A missing factor counts as 1, so a file that omits the scale groups still loads.
  if (u->setScaleFactors(VxGeScale3d(g.d(41, 1), g.d(42, 1), g.d(43, 1))) != Vexo::eOk) {
    error = "an underlay has a zero scale";
    return nullptr;
  }
  // A refused value keeps the default.
  static_cast<void>(u->setRotation(g.d(50, 0) / kRad));
  // Clamped as long long before narrowing, so 5000000000 becomes 100 instead of wrapping in the
  // cast to int.
  static_cast<void>(u->setContrast(static_cast<int>(std::clamp<long long>(g.i(281, 100), 20, 100))));
  static_cast<void>(u->setFade(static_cast<int>(std::clamp<long long>(g.i(282, 0), 0, 80))));
  // Without group 280 the underlay is on. The clipped bit is not consulted; the vertices found
  // below decide the clip.
  long long flags = g.i(280, kOn);
  VxDbUnderlaySettings settings;
  settings.on = (flags & kOn) != 0;
  settings.monochrome = (flags & kMonochrome) != 0;
  std::vector<VxGePoint2d> clip;
  bool inXdata = false, inLayers = false;
  for (size_t k = 0; k < groups.size(); ++k) {
    int code = groups[k].first;
    std::string_view value = groups[k].second;
    // Each 1001 starts another application's section, so groups of a foreign application are
    // skipped until ours appears.
    if (code == 1001) {
      inXdata = trim(value) == kVxDxfUnderlayApp;
      inLayers = false;
      continue;
    }
    if (!inXdata) {
      double x = 0, y = 0;
      // An 11 without a readable 21 right behind it is dropped and the scan goes on. The 21 needs
      // no skipping, as it matches nothing on its own turn.
      if (code == 11 && k + 1 < groups.size() && groups[k + 1].first == 21 && number(value, x) &&
          number(groups[k + 1].second, y)) {
        if (clip.size() >= kMaxClipPoints) {
          error = "an underlay's clip has too many points";
          return nullptr;
        }
        clip.emplace_back(x, y);
      }
      continue;
    }
    // Only the first "LAYERS" is the marker; once inLayers is set, the same text is taken as the
    // name of a layer.
    if (code == 1000 && trim(value) == "LAYERS" && !inLayers) {
      inLayers = true;
      continue;
    }
    // The 1071 count matches no branch and is passed over, so the pairs actually present decide
    // how many layers are read.
    if (inLayers && code == 1000 && k + 1 < groups.size() && groups[k + 1].first == 1070) {
      if (settings.layers.size() >= kMaxLayerStates) {
        error = "an underlay has too many layer states";
        return nullptr;
      }
      std::string_view state = trim(groups[k + 1].second);
      settings.layers.emplace_back(vxdxfUnescapeText(value),
                                   state == "0" ? VxUnderlayLayer::kOff : VxUnderlayLayer::kOn);
      // Steps over the 1070 just consumed.
      ++k;
    }
  }
  // A single vertex encloses nothing and is treated as no clip, not as an error.
  if (u->setClipBoundary(clip.size() == 1 ? std::vector<VxGePoint2d>() : clip) != Vexo::eOk) {
    error = "an underlay has a bad clip";
    return nullptr;
  }
  u->setSettings(settings);
  View defs{groups};
  // Handles are hexadecimal: "1F" gives 31. A missing or unreadable one leaves definition at 0 and
  // the reference is still returned.
  if (const auto* d = defs.first(340)) {
    std::string_view s = trim(d->second);
    unsigned long long h = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), h, 16);
    if (r.ec == std::errc()) definition = h;
  }
  return u;
}

std::unique_ptr<VxDbUnderlayDefinition> vxdxfReadUnderlayObject(std::string_view type,
                                                                const VxDxfGroupView& groups) {
  std::unique_ptr<VxDbUnderlayDefinition> def;
  if (type == "PDFDEFINITION")
    def = std::make_unique<VxDbPdfDefinition>();
  else if (type == "TVQDEFINITION")
    def = std::make_unique<VxDbTvqDefinition>();
  else
    return nullptr;
  // A missing group leaves the new definition's own default, so a definition without a file name
  // is still returned.
  View g{groups};
  // A refused value keeps the default.
  if (const auto* f = g.first(1)) static_cast<void>(def->setSourceFileName(vxdxfUnescapeText(f->second)));
  if (const auto* f = g.first(2)) static_cast<void>(def->setItemName(vxdxfUnescapeText(f->second)));
  return def;
}
