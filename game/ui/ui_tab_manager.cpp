/*
 * Turns tab presses into child pushes, so pages replace one another on the inherited stack.
 */
#include "game/ui/ui_tab_manager.h"

namespace game {

void UITabManager::init() {
  for (auto& view : UIViews) view->init();
  for (auto& button : tabButtons) button->active(false);
}

void UITabManager::show() {
  UIView::show();
  onTabButton(index, nullptr);
}

void UITabManager::onTabButton(int i, engine::Object* msg) {
  // Deselecting comes first, so pressing the current tab again leaves it active.
  tabButtons[static_cast<std::size_t>(index)]->active(false);
  index = i;
  pushNewChild(UIViews[static_cast<std::size_t>(i)].get(), msg);
  tabButtons[static_cast<std::size_t>(i)]->active(true);
}

}  // namespace game
