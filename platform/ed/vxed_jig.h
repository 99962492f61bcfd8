// Jigs: an entity that follows the user's input while a point, distance or angle is given.
// A command derives from VxEdJig, sets the prompt, keywords and input controls, and calls
// drag; drag asks the jig to sample the input (sampleInput, which calls one acquire
// operation), and on a normal sample lets it rebuild its entity (rebuildFrame). In the
// console the input is typed ("x,y[,z]", a number, a keyword or Enter), and the entity is
// drawn only where a display exists, so here it is never drawn.
#pragma once

#include "common/vx_string.h"
#include "ge/vxge_point.h"
#include "rx/vxrx_object.h"

class VxDbEntity;

class VxEdJig : public VxRxObject {
public:
  VX_RX_DECLARE_MEMBERS(VxEdJig);

  // The statuses of a drag and of each acquisition. A keyword answer gives its number,
  // counted from 1 in the keyword list.
  // clang-format 14 misreads an attribute before the underlying type.
  // clang-format off
  enum [[nodiscard]] DragStatus : int {
    kNormal = 0,
    kNull = -1,      // Enter, where the controls accept it
    kOther = -3,     // another answer, where the controls accept one
    kCancel = -4,    // cancelled: the input ended or the user broke off
    kNoChange = -6,  // the sample is the one already taken (set by jigs themselves)
    kKW1 = 1,
    kKW2 = 2,
    kKW3 = 3,
    kKW4 = 4,
    kKW5 = 5,
  };
  // clang-format on

  // Input controls, by the host's bits.
  enum UserInputControls : int {
    kGovernedByOrthoMode = 0x1,
    kNullResponseAccepted = 0x2,
    kDontEchoCancelForCtrlC = 0x4,
    kDontUpdateLastPoint = 0x8,
    kNoDwgLimitsChecking = 0x10,
    kNoZeroResponseAccepted = 0x20,
    kNoNegativeResponseAccepted = 0x40,
    kAccept3dCoordinates = 0x80,
    kAcceptOtherInputString = 0x800,
  };

  // One sample of the input: calls an acquire operation and keeps what it gave.
  virtual DragStatus sampleInput() = 0;
  // Rebuilds the entity from the last sample; false when there is nothing to show.
  virtual bool rebuildFrame() = 0;
  // The entity shown while dragging (not owned by the jig's caller), or null.
  virtual VxDbEntity* jigEntity() const = 0;

  // Samples once; on a normal sample rebuilds the entity. Returns the sample's status.
  DragStatus drag();

  void setDispPrompt(const VxString& prompt) { m_prompt = prompt; }
  const VxString& dispPrompt() const { return m_prompt; }
  // Blank-separated keywords offered by the next acquisitions (see vxedInitGet for the form).
  void setKeywordList(const VxString& keywords) { m_keywords = keywords; }
  const VxString& keywordList() const { return m_keywords; }
  void setUserInputControls(int controls) { m_controls = controls; }
  int userInputControls() const { return m_controls; }

  // The acquisitions, answered from the input. Invalid answers ask again; a point given is
  // shown to the document's input-point monitors.
  DragStatus acquirePoint(VxGePoint3d& point);
  DragStatus acquirePoint(VxGePoint3d& point, const VxGePoint3d& base);
  // A distance: a number, or a point whose distance from base is taken.
  DragStatus acquireDist(double& distance, const VxGePoint3d& base);
  // An angle in radians: a number of degrees, or a point whose direction from base is taken.
  DragStatus acquireAngle(double& angle, const VxGePoint3d& base);

  // The other answer of the last acquisition that returned kOther.
  const VxString& otherInput() const { return m_other; }

private:
  enum class Kind { point, distance, angle };
  DragStatus acquire(Kind kind, const VxGePoint3d* base, double out[3]);

  VxString m_prompt;
  VxString m_keywords;
  int m_controls = 0;
  VxString m_other;
};
