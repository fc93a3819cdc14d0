#pragma once
// One tile of the customization screen: a skin's picture with a lock while it is locked and a
// check mark while it is the worn skin.

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"
#include "game/character/skin.h"

namespace game {

/// A skin tile; its button's click calls `on_tap`. The symbols show and hide through their images'
/// enabled flags, so a hidden symbol neither draws nor takes touches.
class SkinItemUI : public engine::Behaviour {
 public:
  /// The skin this tile stands for (none on an empty tile); set by `init`.
  engine::Ref<Skin> skin;
  /// The skin's picture.
  engine::Ref<engine::Image> skin_image;
  /// The lock symbol, shown while the skin is locked; the texts below it (its "?") go with it.
  engine::Ref<engine::Image> lock_image;
  /// The check mark, shown on the tile of the worn skin.
  engine::Ref<engine::Image> check_image;

  /// Shows `skin_to_show`'s picture, without check mark, locked or not.
  void init(const engine::Ref<Skin>& skin_to_show, bool is_unlocked);
  /// A tile without a skin: no picture.
  void init_empty();
  /// Shows the lock and the dimmed picture exactly while the skin is locked.
  void set_unlocked(bool is_unlocked);
  /// Shows the check mark exactly when `is_selected`.
  void set_selected(bool is_selected);
  /// Asks the screen to wear this tile's skin; the check mark follows when it did.
  void on_tap();

  /// Tint of the picture while the skin is locked.
  engine::Color get_color_locked() const { return color_locked; }

  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;

 private:
  engine::Color color_locked{0.5f, 0.55f, 0.7f, 1};
};

}  // namespace game
