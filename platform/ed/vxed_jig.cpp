// Jigs driven by typed input: one answer per acquisition, read through the prompts' road.
#include "ed/vxed_jig.h"

#include "ed/vxed_editor.h"
#include "ed/vxed_output.h"
#include "ed/vxed_prompt.h"

// Answers a jig's request for a point, distance or angle from typed input. The jig's sampleInput
// calls one of the public acquire operations, which all go through the private acquire; its loop
// asks until an answer gives a status. The status then travels back through sampleInput to drag,
// which rebuilds the entity only on a normal sample.
VX_RX_DEFINE_MEMBERS(VxEdJig, VxRxObject)

VxEdJig::DragStatus VxEdJig::drag() {
  DragStatus status = sampleInput();
  if (status == kNormal) rebuildFrame();
  return status;
}

VxEdJig::DragStatus VxEdJig::acquirePoint(VxGePoint3d& point) {
  // A local buffer, so the caller's point changes only on a normal status.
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
  // A prompt that already contains '[' is taken to show its own choices and is left as it is.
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
    // Keywords are tried before the answer is parsed, so a keyword that also reads as a number or
    // point wins.
    int k = keywords.match(text);
    if (k >= 0) {
      vxedSetLastInput(keywords.globalName(static_cast<size_t>(k)));
      // match counts from 0 and the statuses from 1: the third keyword gives k = 2 and so kKW3. A
      // sixth gives 6, which has no named status.
      return static_cast<DragStatus>(k + 1);
    }
    double p[3];
    VxString message = u"Invalid point.";
    if (kind == Kind::point) {
      if (vxedParsePoint(answer, p)) {
        std::copy(p, p + 3, out);
        vxDocManager()->curDocument()->inputPointManager()->notifyInputPoint(VxGePoint3d(p[0], p[1], p[2]));
        return kNormal;
      }
    } else {
      const double b[3] = {base ? base->x : 0, base ? base->y : 0, base ? base->z : 0};
      int flags = ((m_controls & kNoZeroResponseAccepted) ? VXRSG_NOZERO : 0) |
                  ((m_controls & kNoNegativeResponseAccepted) ? VXRSG_NONEG : 0);
      VxEdMeasure measure = kind == Kind::distance ? VxEdMeasure::distance : VxEdMeasure::angle;
      // base may be null, and then null is passed on rather than the zeros in b.
      if (vxedParseMeasure(measure, answer, base ? b : nullptr, flags, out[0], message)) return kNormal;
    }
    // Reached only when parsing failed, so a valid value is never returned as kOther.
    if (m_controls & kAcceptOtherInputString) {
      m_other = text;
      return kOther;
    }
    vxedMutter(message + u"\n");
  }
}
