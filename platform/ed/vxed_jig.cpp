// Jigs driven by typed input: one answer per acquisition, read through the prompts' road.
#include "ed/vxed_jig.h"

#include <cmath>
#include <numbers>

#include "ed/vxed_editor.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"

VX_RX_DEFINE_MEMBERS(VxEdJig, VxRxObject)

VxEdJig::DragStatus VxEdJig::drag() {
  DragStatus status = sampleInput();
  if (status == kNormal) rebuildFrame();
  return status;
}

VxEdJig::DragStatus VxEdJig::acquirePoint(VxGePoint3d& point) {
  double p[3];
  DragStatus status = acquire(Kind::point, nullptr, p);
  if (status == kNormal) point = VxGePoint3d(p[0], p[1], p[2]);
  return status;
}

VxEdJig::DragStatus VxEdJig::acquirePoint(VxGePoint3d& point, const VxGePoint3d& base) {
  double p[3];
  DragStatus status = acquire(Kind::point, &base, p);
  if (status == kNormal) point = VxGePoint3d(p[0], p[1], p[2]);
  return status;
}

VxEdJig::DragStatus VxEdJig::acquireDist(double& distance, const VxGePoint3d& base) {
  double v[3];
  DragStatus status = acquire(Kind::distance, &base, v);
  if (status == kNormal) distance = v[0];
  return status;
}

VxEdJig::DragStatus VxEdJig::acquireAngle(double& angle, const VxGePoint3d& base) {
  double v[3];
  DragStatus status = acquire(Kind::angle, &base, v);
  if (status == kNormal) angle = v[0];
  return status;
}

VxEdJig::DragStatus VxEdJig::acquire(Kind kind, const VxGePoint3d* base, double out[3]) {
  VxEdKeywordList keywords(m_keywords);
  VxString prompt = m_prompt;
  if (!keywords.isEmpty() && prompt.view().find(u'[') == std::u16string_view::npos)
    prompt = vxedComposePrompt(prompt, keywords.display(), VxString());
  for (;;) {
    std::string answer;
    if (!vxedReadAnswer(prompt, false, answer)) return kCancel;
    if (answer.empty()) {
      if (m_controls & kNullResponseAccepted) return kNull;
      continue;
    }
    VxString text = VxString::fromUtf8(answer);
    int k = keywords.match(text);
    if (k >= 0) {
      vxedSetLastInput(keywords.globalName(static_cast<size_t>(k)));
      return static_cast<DragStatus>(k + 1);
    }
    double p[3], value = 0;
    bool isPoint = vxedParsePoint(answer, p);
    VxString message;
    if (kind == Kind::point) {
      if (isPoint) {
        std::copy(p, p + 3, out);
        vxDocManager()->curDocument()->inputPointManager()->notifyInputPoint(VxGePoint3d(p[0], p[1], p[2]));
        return kNormal;
      }
      message = u"Invalid point.";
    } else if (vxedParseReal(answer, value) || (isPoint && base)) {
      if (!vxedParseReal(answer, value)) {
        double dx = p[0] - base->x, dy = p[1] - base->y, dz = p[2] - base->z;
        value = kind == Kind::distance ? std::sqrt(dx * dx + dy * dy + dz * dz) : std::atan2(dy, dx);
        if (kind == Kind::angle && value < 0) value += 2 * std::numbers::pi;
      } else if (kind == Kind::angle) {
        value = value * std::numbers::pi / 180.0;
      }
      if ((m_controls & kNoZeroResponseAccepted) && value == 0) {
        message = u"The value must not be zero.";
      } else if ((m_controls & kNoNegativeResponseAccepted) && value < 0) {
        message = u"The value must be positive.";
      } else {
        out[0] = value;
        return kNormal;
      }
    } else {
      message = kind == Kind::distance ? u"Requires a distance or a point." : u"Requires an angle or a point.";
    }
    if (m_controls & kAcceptOtherInputString) {
      m_other = text;
      return kOther;
    }
    vxedMutter(message + u"\n");
  }
}
