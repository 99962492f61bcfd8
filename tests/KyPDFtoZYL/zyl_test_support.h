// Helpers of the ZYL tests: the fixture fonts' folder, a temporary folder for fonts a test
// writes, in-memory fonts, and a compact text form of what a glyph drew.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "zyl_file.h"
#include "zyl_font_writer.h"
#include "zyl_glyph_geometry.h"

inline std::string zylFixture(const std::string& name) {
  return std::string(VX_TEST_BUILD_DIR) + "/fixtures/zyl/" + name;
}

inline VxString u16(const std::string& utf8) {
  return VxString::fromUtf8(utf8);
}

// A folder of its own under the system's temporary folder, removed with the object.
class ZylTempFolder {
public:
  ZylTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zyltest-XXXXXX").string();
    m_path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ZylTempFolder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  std::string file(const std::string& name) const { return m_path + "/" + name; }
  // Writes the font (damaged as asked) and returns its path.
  std::string write(const std::string& name, const ZylFontDesc& desc,
                    const ZylFontDamage& damage = {}) const {
    const std::string path = file(name);
    saveZylFontFile(path, writeZylFont(desc, damage));
    return path;
  }
  std::string writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = file(name);
    saveZylFontFile(path, bytes);
    return path;
  }

private:
  std::string m_path;
};

// A font held in memory only: one shape per (code, definition), of the given kind and above.
inline void addMemoryShape(VxDbZylFile& font, uint16_t code, const std::vector<uint8_t>& definition) {
  VxDbZylShape& shape = font.shapes[code];
  shape.code = code;
  shape.length = static_cast<int16_t>(definition.size());
  shape.bytes = definition;
}

inline std::string zylNumber(double v) {
  if (std::fabs(v) < 5e-7) v = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

inline std::string zylPoint(const VxGePoint2d& p) {
  return zylNumber(p.x) + "," + zylNumber(p.y);
}
inline std::string zylPoint(const VxGePoint3d& p) {
  return zylNumber(p.x) + "," + zylNumber(p.y);
}

inline std::string zylDegrees(double radians) {
  double d = std::fmod(radians * 180.0 / 3.141592653589793, 360.0);
  if (d < 0) d += 360.0;
  if (std::fabs(d - 360.0) < 5e-7) d = 0.0;
  return zylNumber(d);
}

// "P[x,y x,y]" for an open polyline, "P*[...]" for a closed one, "A(cx,cy r start..end)" for an
// arc (degrees), "C(cx,cy r)" for a circle; then "| pen x,y | ext x0,y0 x1,y1" (or "ext -").
inline std::string describeGlyph(const ZylGlyphGeometry& g) {
  std::string out;
  for (const std::unique_ptr<VxDbEntity>& e : g.entities) {
    if (!out.empty()) out += " ";
    if (const auto* p = VxDbPolyline::cast(e.get())) {
      out += p->isClosed() ? "P*[" : "P[";
      for (size_t i = 0; i < p->vertices().size(); ++i)
        out += (i ? " " : "") + zylPoint(p->vertices()[i].point);
    } else if (const auto* a = VxDbArc::cast(e.get())) {
      out += "A(" + zylPoint(a->center()) + " r" + zylNumber(a->radius()) + " " +
             zylDegrees(a->startAngle()) + ".." + zylDegrees(a->endAngle()) + ")";
    } else if (const auto* c = VxDbCircle::cast(e.get())) {
      out += "C(" + zylPoint(c->center()) + " r" + zylNumber(c->radius()) + ")";
    } else {
      out += "?";
    }
    if (VxDbPolyline::cast(e.get())) out += "]";
  }
  out += (out.empty() ? "| pen " : " | pen ") + zylPoint(g.pen) + " | ext ";
  out += g.extents.isEmpty() ? "-" : zylPoint(g.extents.minPoint()) + " " + zylPoint(g.extents.maxPoint());
  return out;
}
