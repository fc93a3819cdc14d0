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

  /// Runs `awakeInit`, the hook subclasses extend.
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
  // -- hooks a view overrides
  /// Wake-up set-up: hides the panel until the view is shown.
  virtual void awakeInit();
  /// The view has been pushed onto `_parent`'s stack with `msg` (unused here): it remembers the
  /// parent, counts as fresh again and shows itself.
  virtual void pushed(UIView* _parent, engine::Object* msg);
  /// A show that returns to the view after a child on top of it has gone; does nothing here.
  virtual void showBack() {}
  /// The first show after a push; marks the view as no longer fresh.
  virtual void firstShow() { fresh = false; }
  /// Hides the view's children and its panel at once, without telling the parent.
  virtual void hideNow();
  /// A child asked to leave: by default the top child is popped.
  virtual void onExitCall(UIView* sender);
  /// A message from `sender` below this view; by default it climbs on to the parent.
  virtual void onMessageBack(UIView* sender, engine::Object* msg) { messageBack(sender, msg); }

  // -- the child stack
  /// Puts `child` on top of the stack (taking it out first if it is already in it) and pushes it;
  /// the previous top child, or for a first child this view, hides unless it is `alwaysActive`.
  void pushNewChild(UIView* child, engine::Object* msg);
  /// Removes and hides the top child, then shows the new top, else this view's panel; with
  /// neither, this view itself asks to leave.
  void popCurrentChild();
  /// Removes and hides `child` wherever it is in the stack; nothing else is shown.
  void popChild(UIView* child);
  /// Hides every child and empties the stack.
  void hideNowChildren();
  /// Hides every child, empties the stack and shows this view again.
  void popAllChildren();
  /// Hands a message from `sender` to the parent (nothing at the root).
  void messageBack(UIView* sender, engine::Object* obj);
  /// Asks the parent to let this view go; a view without a parent just hides.
  void exitCall();

 private:
  engine::Ref<UIView> parent;
  std::vector<engine::Ref<UIView>> children;
  bool fresh = true;
};

}  // namespace game
