#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"

namespace game {

/// The page dots under a swipe list: one dot image per page, the focused page's dot opaque white.
class TouchListDots : public engine::Behaviour {
 public:
  /// Collects the dot images that are active now (on this object and below, in hierarchy
  /// order), shows the first `count` of them when there is more than one page, and highlights
  /// `default_index`.
  void init(int count, int default_index);
  /// Highlights the dot at `index` (no dot is highlighted when there is none at that place).
  void highlight(int index);

  /// The collected dot images, in hierarchy order.
  const std::vector<engine::Ref<engine::Image>>& get_images() const { return images; }
  /// Colour of a dot that is not highlighted.
  engine::Color get_transparent() const { return transparent; }

 private:
  std::vector<engine::Ref<engine::Image>> images;
  engine::Color transparent{1, 1, 1, 0.33f};
};

}  // namespace game
