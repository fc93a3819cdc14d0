#pragma once
// What differs between the player's own character and a bot, kept in one place: where the input
// of a tick comes from, what a placement resets, whom a finish or a death is told to, what the
// character does when its finish ends the round, and who hears a take-off. `PlayerController`
// asks its side instead of testing `is_local` through its body.

namespace game {

class GameplayController;
class PlayerController;

/// One of two stateless sides: the player's (`is_local`) or a bot's.
class RacerSide {
 public:
  virtual ~RacerSide() = default;
  /// The input of this tick: the player's stick and jump button, or the bot's steering.
  virtual void read_input(PlayerController& pc) const = 0;
  /// After the character was placed on a point: the player's stick is let go and the camera
  /// snaps to the character.
  virtual void placed(PlayerController& pc) const = 0;
  /// The character starts racing: a bot's steering starts too.
  virtual void started(PlayerController& pc) const = 0;
  /// Tells the match of a death; true when the match ended the round with it (no return then).
  virtual bool died(GameplayController* match) const = 0;
  /// Tells the match of a finish.
  virtual void finished(GameplayController& match) const = 0;
  /// The finish just told ended the round as lost: a bot that took the last slot stops where it
  /// is and the camera shows it.
  virtual void finished_last(PlayerController& pc) const = 0;
  /// A jump or a dive starts: the player's character plays its jump sound.
  virtual void took_off(PlayerController& pc) const = 0;

  /// The side for `is_local`.
  static const RacerSide& of(bool is_local);
};

}  // namespace game
