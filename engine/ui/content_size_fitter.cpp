/*
 * Fits an object's rectangle to its content's preferred size, at once on enabling and again on
 * each later apply(), staying registered with the UISystem while enabled.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

void ContentSizeFitter::apply() {
  RectTransform* rt = game_object().get_component<RectTransform>();
  if (!rt) return;
  Vec2 preferred;
  // Text wins when both are present; with neither, the rectangle keeps its size.
  if (const Text* t = game_object().get_component<Text>())
    preferred = t->preferred_size();
  else if (const Image* i = game_object().get_component<Image>())
    preferred = i->preferred_size();
  else
    return;
  const Vec2 size = rt->size();
  // An axis already at its preferred size is not written again.
  if (horizontal_fit == FitMode::PREFERRED_SIZE && size.x != preferred.x)
    rt->set_size_with_current_anchors(RectTransform::Axis::HORIZONTAL, preferred.x);
  if (vertical_fit == FitMode::PREFERRED_SIZE && size.y != preferred.y)
    rt->set_size_with_current_anchors(RectTransform::Axis::VERTICAL, preferred.y);
}

void ContentSizeFitter::on_enable() {
  scene().service<UISystem>().add_fitter(*this);
  apply();
}

void ContentSizeFitter::on_disable() {
  // The lookup can give null, and then there is nothing to unregister from.
  if (auto* ui = scene().find_service<UISystem>()) ui->remove_fitter(*this);
}

}  // namespace engine
