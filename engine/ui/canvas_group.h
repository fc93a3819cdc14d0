#pragma once
// A canvas group: alpha, interactable and raycast blocking for a whole UI subtree at once (a
// panel fading out, a screen that must not take touches while it animates).

#include "engine/scene/behaviour.h"

namespace engine {

class GameObject;

/// Settings inherited by everything below the object; nested groups multiply their alphas and
/// combine their flags unless a group ignores its parents.
class CanvasGroup : public Behaviour {
 public:
  /// Opacity multiplied into every element below.
  float alpha = 1;
  /// Whether buttons, toggles and fields below react.
  bool interactable = true;
  /// Whether elements below take touches; when false, touches pass to what lies beneath.
  bool blocks_raycasts = true;
  /// Whether the groups above this one are ignored.
  bool ignore_parent_groups = false;

  /// The combined effect of the enabled groups on an object and its ancestors.
  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;
  };
  /// What the groups on `object` and above it amount to.
  static State effective(const GameObject& object);
};

}  // namespace engine
