#include "engine/animation/clip_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

// More passes than this in one step (a tiny looping clip after a long frame) skip their events.
constexpr int kMaxPassesPerStep = 100;

std::string seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", t);
  return buf;
}

// Every behaviour on `target` that answers to `method` is called, in component order.
void dispatch(const AnimationClip& clip, const AnimationEvent& event, GameObject& target) {
  std::vector<std::pair<Behaviour*, std::shared_ptr<Lifetime>>> receivers;
  for (const auto& c : target.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get());
        b && b->alive() && b->methods().find(event.method))
      receivers.emplace_back(b, b->lifetime());
  if (receivers.empty()) {
    log().error("Clip '" + clip.name() + "' on '" + target.name() +
                "': no behaviour has a method '" + event.method + "' for its event at " +
                seconds(event.time) + " s");
    return;
  }
  for (auto& [b, life] : receivers)
    if (life->alive) b->call_method(event.method);
}

}  // namespace

bool ClipCursor::still_running(const Behaviour& owner, std::uint64_t gen) const {
  return generation_ == gen && owner.alive() && owner.is_active_and_enabled();
}

void ClipCursor::start(AnimationClipRef clip, double time) {
  ++generation_;
  clip_ = std::move(clip);
  first_sample_ = clip_ != nullptr;
  reported_.assign(clip_ ? clip_->curves().size() : 0, false);
  const double length = clip_ ? clip_->length() : 0;
  if (!clip_ || length <= 0) {
    time_ = 0;
  } else if (clip_->wrap_mode() == WrapMode::LOOP) {
    time_ = std::fmod(std::max(time, 0.0), length);
  } else {
    time_ = std::clamp(time, 0.0, length);
  }
}

void ClipCursor::stop() {
  ++generation_;
  clip_ = nullptr;
  first_sample_ = false;
}

float ClipCursor::normalized_time() const {
  if (!clip_ || clip_->length() <= 0) return clip_ ? 1.0f : 0.0f;
  return static_cast<float>(time_ / clip_->length());
}

void ClipCursor::step(float dt, float speed, Behaviour& owner) {
  if (!clip_) return;
  const AnimationClip& c = *clip_;
  if (c.events().empty() && c.curves().empty())
    advance<false>(dt, speed, owner);  // nothing to write or call: only the time moves
  else
    advance<true>(dt, speed, owner);
}

template <bool kPlays>
void ClipCursor::advance(float dt, float speed, Behaviour& owner) {
  AnimationClipRef keep;  // keeps the clip alive while its events run
  if constexpr (kPlays) keep = clip_;
  const AnimationClip& clip = *clip_;
  const std::uint64_t gen = generation_;
  const double length = clip.length();
  const WrapMode wrap = clip.wrap_mode();
  const auto show = [&] {
    if constexpr (kPlays) sample(clip, owner.game_object());
  };
  // The events in (from, to], or at `from` for the first sample; false once this cursor was
  // started again or stopped by one, or its owner stopped running.
  const auto call = [&](double from, double to, bool first) {
    if constexpr (kPlays)
      return fire(clip, from, to, first, owner, gen);
    else
      return true;
  };

  if (first_sample_) {
    first_sample_ = false;
    show();
    if (!call(time_, time_, true)) return;
    if (length <= 0 && wrap == WrapMode::ONCE) stop();  // nothing left to play
    return;
  }

  const double by = static_cast<double>(dt) * std::max(0.0f, speed);
  if (length <= 0 || by <= 0) return;

  if (wrap == WrapMode::LOOP) {
    double from = time_;
    double left = by;
    for (int pass = 0;; ++pass) {
      const double to = from + left;
      // A clip shorter than kTimeEpsilon never ends a pass before its length: once the step's
      // time is used up the cursor rests at the start of the next pass.
      if (to < length - kTimeEpsilon || (pass > 0 && left <= 0)) {
        time_ = to;
        show();
        call(from, to, false);
        return;
      }
      // This pass ends inside the step: its remaining events, then the start of the next pass.
      left = std::max(0.0, to - length);
      if (!call(from, length, false)) return;
      from = 0;
      time_ = 0;
      if (!call(0, 0, true)) return;
      if (pass >= kMaxPassesPerStep) left = std::fmod(left, length);
    }
  }

  const double from = time_;
  if (from >= length && wrap == WrapMode::CLAMP_FOREVER) return;  // holding the last frame
  double to = from + by;
  const bool ended = to >= length - kTimeEpsilon;
  if (ended) to = length;
  time_ = to;
  show();
  if (!call(from, to, false)) return;
  if (ended && wrap == WrapMode::ONCE) stop();
}

void ClipCursor::sample(const AnimationClip& clip, GameObject& target) {
  const auto& curves = clip.curves();
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const ClipCurve& curve = curves[i];
    GameObject* obj = &target;
    if (!curve.path.empty()) {
      Transform* t = target.transform().find(curve.path);
      obj = t ? &t->game_object() : nullptr;
    }
    const bool written =
        obj && curve.apply && curve.apply(*obj, curve.evaluate(static_cast<float>(time_)));
    if (!written && i < reported_.size() && !reported_[i]) {
      reported_[i] = true;  // once per start: a missing target would otherwise log every frame
      log().error("Clip '" + clip.name() + "' on '" + target.name() +
                  "': nothing to animate for '" + curve.property + "'" +
                  (curve.path.empty() ? "" : " at '" + curve.path + "'"));
    }
  }
}

bool ClipCursor::fire(const AnimationClip& clip, double from, double to, bool first_sample,
                      Behaviour& owner, std::uint64_t gen) {
  // Ranges are (from + eps, to + eps]; the first sample takes [from - eps, from + eps]. Successive
  // ranges tile the time line, so each event fires once per pass.
  const double lo = first_sample ? from - kTimeEpsilon : from + kTimeEpsilon;
  const double hi = to + kTimeEpsilon;
  for (const AnimationEvent& e : clip.events()) {
    const double t = e.time;
    if (first_sample ? (t < lo || t > hi) : (t <= lo || t > hi)) continue;
    dispatch(clip, e, owner.game_object());
    if (!still_running(owner, gen)) return false;
  }
  return still_running(owner, gen);
}

}  // namespace engine
