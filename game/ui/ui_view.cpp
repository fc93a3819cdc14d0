/*
 * Runs a tree of menu views in which each view holds a stack of children, the front of the vector
 * being the top. Pushing hides the old top and shows the new child; leaving goes through exitCall
 * to the parent, which by default pops its top child and shows the one beneath or its own panel.
 * Hiding a view also empties its own stack.
 */
#include "game/ui/ui_view.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace game {

std::vector<UIView*> UIView::get_children() const {
  std::vector<UIView*> out;
  for (const auto& c : children) out.push_back(c.get());
  return out;
}

void UIView::awakeInit() {
  if (panelObject) panelObject->set_active(false);
}

void UIView::show() {
  if (fresh)
    firstShow();
  else
    showBack();
  if (parent) transform().set_as_last_sibling();
  if (panelObject) panelObject->set_active(true);
}

void UIView::hide(bool /*animated*/) {
  hideNow();
}

void UIView::pushed(UIView* _parent, engine::Object* /*msg*/) {
  parent = _parent;
  fresh = true;
  show();
}

void UIView::pushNewChild(UIView* child, engine::Object* msg) {
  if (!children.empty()) {
    if (!children.front()->alwaysActive) children.front()->hideNow();
    std::erase_if(children, [child](const engine::Ref<UIView>& c) { return c.get() == child; });
  } else if (!alwaysActive) {
    // Must run before the insert below: hideNow empties the child stack and would drop the new
    // child.
    hideNow();
  }
  children.insert(children.begin(), engine::Ref<UIView>(child));
  child->pushed(this, msg);
}

void UIView::popCurrentChild() {
  if (!children.empty()) {
    // The copied reference keeps the child reachable for hideNow after its entry is erased.
    engine::Ref<UIView> top = children.front();
    children.erase(children.begin());
    if (top) top->hideNow();
  }
  if (!children.empty()) {
    children.front()->show();
    return;
  }
  // Only the panel is switched on here, so showBack does not run and the sibling order stays.
  if (panelObject) {
    panelObject->set_active(true);
    return;
  }
  exitCall();
}

void UIView::popChild(UIView* child) {
  std::erase_if(children, [child](const engine::Ref<UIView>& c) { return c.get() == child; });
  child->hideNow();
}

void UIView::hideNowChildren() {
  // Hiding a child hides its own subtree; take the list first so re-entrant pops cannot disturb it.
  const auto stack = std::move(children);
  children.clear();
  for (const auto& c : stack)
    if (c) c->hideNow();
}

void UIView::popAllChildren() {
  hideNowChildren();
  show();
}

void UIView::hideNow() {
  hideNowChildren();
  if (panelObject) panelObject->set_active(false);
}

void UIView::exitCall() {
  if (parent)
    parent->onExitCall(this);
  else
    hideNow();
}

void UIView::onExitCall(UIView* /*sender*/) {
  popCurrentChild();
}

void UIView::messageBack(UIView* sender, engine::Object* obj) {
  if (parent) parent->onMessageBack(sender, obj);
}

}  // namespace game
