#pragma once

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace game {

/// A view of a menu: its own panel and a stack of child views pushed over it. Messages climb the
/// chain of parents.
class UIView : public engine::Behaviour {
 public:
  /// The view's own panel (may be empty).
  engine::Ref<engine::GameObject> panelObject;
  /// Stays visible when a child is pushed over it.
  bool alwaysActive = false;

  void awake() override { awakeInit(); }

  /// Set-up hook; does nothing here.
  virtual void init() {}
  /// Shows the view: first show or a return to it, then on top of its siblings, then its panel.
  virtual void show();
  /// Hides the view and forgets its children (`animated` is not used).
  void hide(bool animated);
  /// Closes the view (target for a close button).
  virtual void onClose() { exitCall(); }

  /// The view that pushed this one, or null.
  UIView* get_parent() const { return parent.get(); }
  /// The child stack, top first.
  std::vector<UIView*> get_children() const;
  /// Whether the next show is the first since the view was pushed.
  bool is_fresh() const { return fresh; }

 protected:
  virtual void awakeInit();
  virtual void pushed(UIView* _parent, engine::Object* msg);
  virtual void showBack() {}
  virtual void firstShow() { fresh = false; }
  virtual void hideNow();
  virtual void onExitCall(UIView* sender);
  virtual void onMessageBack(UIView* sender, engine::Object* msg) { messageBack(sender, msg); }

  void pushNewChild(UIView* child, engine::Object* msg);
  void popCurrentChild();
  void popChild(UIView* child);
  void hideNowChildren();
  void popAllChildren();
  void messageBack(UIView* sender, engine::Object* obj);
  void exitCall();

 private:
  engine::Ref<UIView> parent;
  std::vector<engine::Ref<UIView>> children;
  bool fresh = true;
};

}  // namespace game
