/*
 * Switches a tile's layers on and off and passes its taps to a callback. Each layer is independent
 * and skipped when its reference is empty, while hide() and show() act on the whole object.
 */
#include "game/ui/ui_element.h"

namespace game {

void UIElement::setSelected(bool isSelected) {
  // Recorded even without a highlight layer, so get_highlighted() still answers correctly.
  isHighlighted = isSelected;
  if (objectHighlight) objectHighlight->set_active(isSelected);
}

void UIElement::showContent(bool b) {
  if (objectContent) objectContent->set_active(b);
}

void UIElement::coverContent(bool cover) {
  if (objectCover) objectCover->set_active(cover);
}

void UIElement::hide() {
  game_object().set_active(false);
}

void UIElement::show() {
  game_object().set_active(true);
}

void UIElement::onTap() {
  if (callbackWithParam) callbackWithParam(this);
}

const engine::MethodTable& UIElement::methods() const {
  static const auto table = engine::MethodTable::of<UIElement>(
      Behaviour::methods(),
      {{"onTap", &UIElement::onTap}, {"hide", &UIElement::hide}, {"show", &UIElement::show}});
  return table;
}

}  // namespace game
