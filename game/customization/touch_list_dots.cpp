#include "game/customization/touch_list_dots.h"

#include "engine/scene/game_object.h"

namespace game {

void TouchListDots::init(int count, int default_index) {
  images.clear();
  // Only dots active now are collected: a dot switched off in the scene is not part of the row.
  for (engine::Image* image : game_object().get_components_in_children<engine::Image>(false))
    images.emplace_back(image);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int k = static_cast<int>(i);
    images[i]->game_object().set_active(k < count && count > 1);
    images[i]->color = k == default_index ? engine::Color::white() : transparent;
  }
}

void TouchListDots::highlight(int index) {
  for (std::size_t i = 0; i < images.size(); ++i)
    if (images[i])
      images[i]->color = static_cast<int>(i) == index ? engine::Color::white() : transparent;
}

}  // namespace game
