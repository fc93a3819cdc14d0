#pragma once
// Watching the rest of a round after the player is out: the result screen's WATCH button hides
// the screen, the camera follows the leading racer still running (next / previous switch), a bar
// names the one watched, and when the round ends the result screen comes back as it was. Nothing
// is paid or stored by watching.

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace game {

class CameraController;
class GameplayController;
class LevelCompleteUI;
class PlayerController;
class RaceStandings;
class ResultsTable;

/// The watching view and the result screen's WATCH button.
class WatchController : public engine::Behaviour {
 public:
  /// The match whose lost round is watched.
  engine::Ref<GameplayController> match;
  /// Who is still running and who finished.
  engine::Ref<RaceStandings> standings;
  /// The result screen hidden while watching.
  engine::Ref<LevelCompleteUI> result;
  /// Its table, kept as it was while the screen comes back.
  engine::Ref<ResultsTable> table;
  /// The follow camera.
  engine::Ref<CameraController> camera;
  /// The result screen's WATCH button, shown when there is a race left to watch.
  engine::Ref<engine::GameObject> watch_button;
  /// The result screen's OK button (optional): it stands at `close_alone_x` and moves to
  /// `close_beside_watch_x` while WATCH stands beside it, so that the two stand centred together
  /// (anchored x, canvas units).
  engine::Ref<engine::RectTransform> close_button;
  float close_alone_x = 0;
  float close_beside_watch_x = 0;
  /// The bar shown while watching.
  engine::Ref<engine::GameObject> bar;
  /// The bar's "who is watched" text.
  engine::Ref<engine::Text> bar_text;
  /// The race's "finished/slots" counter, kept counting while watching (the match stops
  /// counting once the player is out).
  engine::Ref<engine::Text> counter;

  /// Longest watch, in seconds of game time.
  static constexpr float kMaxWatchTime = 90;

  /// Offers the button, follows the watched racer, ends the watch with the round.
  void update() override;
  void on_disable() override;
  /// Hides the result screen and follows the leader (the WATCH button).
  void watch();
  /// The racer behind the watched one.
  void next();
  /// The racer ahead of the watched one.
  void previous();
  /// Back to the result screen as it was.
  void stop();

  /// Whether the view is on.
  bool watching() const { return watching_; }
  /// The racer followed, or null.
  PlayerController* watched() const { return watched_.get(); }
  /// Whether the result screen offers watching now.
  bool can_watch() const;

 private:
  /// Shows or hides WATCH, and moves OK beside it or back to the middle.
  void offer(bool shown);
  void follow();
  void show_count();
  bool round_over() const;

  bool watching_ = false;
  int rank_ = 0;  // 0: the leader
  int open_slots_ = 0;
  int finished_at_start_ = 0;
  int running_at_start_ = 0;
  double started_at_ = 0;
  engine::Ref<PlayerController> watched_;
  engine::Ref<engine::Transform> camera_target_before_;
  std::vector<engine::Ref<PlayerController>> woken_;  // bots put back in the race to be watched
};

}  // namespace game
