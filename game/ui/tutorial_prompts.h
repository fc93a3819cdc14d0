#pragma once
// The tutorial's control prompts: how to move, then (near the first gap) how to jump, then how to
// dive, each shown until the player has done it once, and named for the device last played with
// (the stick and the JUMP button, the keys, or a pad).

#include <string>
#include <vector>

#include "engine/platform/input_event.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"

namespace game {

class GameplayController;
class PlayerController;
class PlayerInput;

/// Shows one prompt at a time in the tutorial's race and lets it go once the player has done
/// what it says: steered for `kMoveTime`, jumped, dived. The jump prompt waits for the player to
/// come within `jump_lead` of a place to jump (when there are any); a jump or a dive done before
/// its prompt shows counts too, so that prompt never comes. A new tutorial race starts over.
class TutorialPrompts : public engine::Behaviour {
 public:
  /// What the player learns, in order.
  enum class Step { MOVE, JUMP, DIVE, DONE };

  /// The match (prompts only in the tutorial's race).
  engine::Ref<GameplayController> match;
  /// The player's character, whose actions tell a jump and a dive.
  engine::Ref<PlayerController> player;
  /// The gameplay controls, whose stick tells steering.
  engine::Ref<PlayerInput> controls;
  /// The prompt's panel, shown while a prompt is up.
  engine::Ref<engine::GameObject> panel;
  /// The prompt's text.
  engine::Ref<engine::Text> text;
  /// Where the course first needs a jump (the gaps); empty: the jump prompt follows the move's.
  std::vector<engine::Ref<engine::Transform>> jump_places;
  /// Distance from a place to jump at which its prompt comes up, world units.
  float jump_lead = 14;
  /// Seconds of steering that count as having moved.
  static constexpr float kMoveTime = 0.6f;
  /// Stick deflection that counts as steering.
  static constexpr float kSteering = 0.3f;
  /// The smallest text size a long prompt is shrunk to so that it fits its plate.
  static constexpr int kSmallestFont = 30;

  /// The text of a step's prompt for a device; the keys are named from `KeyControls`' bindings.
  static std::string prompt(Step step, engine::InputDevice device);

  /// Keeps the text's size as the largest and hides the panel before the first frame.
  void start() override;
  /// Follows the player's actions and shows the prompt due.
  void update() override;

  /// The first step the player has not done yet.
  Step step() const;
  /// Whether a prompt is up.
  bool shown() const { return panel && panel->active_self(); }

 private:
  bool near_jump_place() const;
  void restart();
  void show_line(const std::string& line);

  bool racing_ = false;  // the tutorial's race was on at the last update
  float steered_ = 0;
  bool jumped_ = false;
  bool dived_ = false;
  int font_size_ = 0;  // the text's own size, the largest a prompt is shown at
};

}  // namespace game
