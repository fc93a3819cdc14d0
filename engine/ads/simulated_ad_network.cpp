/*
 * Simulates rewarded ads with timers instead of servers. The network and its ads share one
 * mutex-guarded state, where a load or a show becomes a timer whose function later raises the ad's
 * events. `update` fires timers that run on game time, and a worker thread fires those on real
 * time, or `update` does that too in a browser build. Timers are taken out under the lock but
 * fired after it is released, because several of their functions lock the same mutex again. A show
 * is known by its generation number, so a timer left over from an earlier show has no effect.
 */
#include "engine/ads/simulated_ad_network.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace engine::ads {

namespace {
using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point real_due(float seconds) {
  return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(std::max(seconds, 0.0f)));
}
}  // namespace

/// A simulated rewarded ad. Its loaded flag is shared with the network's threads.
class SimulatedAdNetwork::Ad : public RewardedAd {
 public:
  Ad(std::weak_ptr<Core> core, std::string ad_unit_id, std::shared_ptr<AdEventChannel> channel)
      : RewardedAd(std::move(ad_unit_id), std::move(channel)), core_(std::move(core)) {}

  void load(const AdRequest& request) override;
  bool is_loaded() const override { return loaded_; }
  void show() override;

  // The network's timers raise the events through these (any thread).
  void notify_loaded() {
    // Set before the event is raised, so a `loaded` handler that asks `is_loaded` already gets
    // true.
    loaded_ = true;
    raise_loaded();
  }
  void notify_failed(AdError error) { raise_failed_to_load(std::move(error)); }
  void notify_opening() { raise_opening(); }
  void notify_closed() { raise_closed(); }
  void notify_reward() { raise_user_earned_reward({}); }
  /// Takes the loaded ad for showing; false when there is none.
  bool take_loaded() { return loaded_.exchange(false); }
  using RewardedAd::channel;

 private:
  // A strong pointer would form a cycle, since the state holds timers whose functions hold ads.
  std::weak_ptr<Core> core_;  // the network may go first; the ad then does nothing
  std::atomic<bool> loaded_{false};
};

/// The network's state, shared with the worker thread. Ads hold it weakly.
struct SimulatedAdNetwork::Core {
  struct Timer {
    // Held strongly, so the address `update` compares against cannot be reused by another channel
    // while the timer waits.
    std::shared_ptr<AdEventChannel> channel;  // the scene whose frames drive a game-time timer
    Clock clock;
    double remaining;             // game time
    SteadyClock::time_point due;  // real time
    // Breaks ties: timers due at the same moment fire in the order they were scheduled.
    std::uint64_t seq;
    std::function<void()> fire;  // runs without the lock held
  };
  struct Showing {
    std::shared_ptr<Ad> ad;
    std::uint64_t generation;
    Clock clock;
    double elapsed = 0;
    SteadyClock::time_point started;
    float duration;
    bool reward_earned = false;
  };

  mutable std::mutex mutex;
  std::condition_variable wake;
  Config config;
  Random rng;
  bool stopping = false;
  bool initialized = false;
  // Invalid ids already logged, so each is reported once however often it is loaded.
  std::set<std::string> reported_ids;
  std::vector<Timer> timers;
  std::uint64_t next_seq = 0;
  std::optional<Showing> showing;
  // Number of the latest show; it only grows, so no two shows share one.
  std::uint64_t generation = 0;
  AdScreen* screen = nullptr;
  std::thread worker;

  explicit Core(const Config& c) : config(c), rng(c.seed) {}

  // Called with the lock held.
  void schedule(const std::shared_ptr<AdEventChannel>& channel, float delay,
                std::function<void()> fire) {
    // Both time fields are filled, but only the one matching `clock` is read later. The clock is
    // copied, so a later `set_config` does not move a waiting timer to the other clock.
    Timer t{channel,         config.clock, std::max(delay, 0.0f),
            real_due(delay), next_seq++,   std::move(fire)};
    timers.push_back(std::move(t));
    if (config.clock == Clock::REAL) {
#ifndef __EMSCRIPTEN__
      // In a page (one thread) `update` fires the real-time timers that are due instead.
      if (!worker.joinable()) worker = std::thread([this] { run_worker(); });
#endif
      // The worker may be asleep until a later deadline, say the end of a 5 s video, when a 1 s
      // load is scheduled; waking it makes it work out the nearest deadline again.
      wake.notify_all();
    }
  }

  // Called with the lock held: drops the timers of scenes that have gone.
  void prune() {
    std::erase_if(timers, [](const Timer& t) { return !t.channel->is_open(); });
    // The timer that would have closed this show has just been dropped, and `start_show` refuses
    // while `showing` is set, so leaving it would block every later ad.
    if (showing && !showing->ad->channel()->is_open()) showing.reset();
  }

  // Takes the timers `due` selects out of the list, in due order (then scheduling order).
  template <typename Due>
  std::vector<Timer> take_due(Due&& due) {
    std::vector<Timer> out;
    for (auto it = timers.begin(); it != timers.end();) {
      if (due(*it)) {
        out.push_back(std::move(*it));
        it = timers.erase(it);
      } else {
        ++it;
      }
    }
    // One long frame can make several timers due. With a 5 s video and a 0.5 s close delay, a 6 s
    // step leaves -1 and -0.5 remaining, so the reward still comes before the close.
    std::stable_sort(out.begin(), out.end(), [](const Timer& a, const Timer& b) {
      if (a.clock == Clock::GAME && a.remaining != b.remaining) return a.remaining < b.remaining;
      if (a.clock == Clock::REAL && a.due != b.due) return a.due < b.due;
      return a.seq < b.seq;
    });
    return out;
  }

  // Sleeps until the nearest real-time deadline, or until notified when there is none. After each
  // wait it starts over, because the timers or `stopping` may have changed meanwhile.
  void run_worker() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      prune();
      std::optional<SteadyClock::time_point> next;
      for (const Timer& t : timers)
        if (t.clock == Clock::REAL && (!next || t.due < *next)) next = t.due;
      if (!next) {
        wake.wait(lock);
        continue;
      }
      if (SteadyClock::now() < *next) {
        wake.wait_until(lock, *next);
        continue;
      }
      const auto now = SteadyClock::now();
      auto due = take_due([now](const Timer& t) { return t.clock == Clock::REAL && t.due <= now; });
      lock.unlock();
      for (auto& t : due) t.fire();
      due.clear();  // release the ads outside the lock
      lock.lock();
    }
  }

  // Ends the show `generation` (if it is still the one showing) and raises `closed`.
  void finish_show(std::uint64_t gen) {
    // Keeps the ad alive past the reset, so `closed` can be raised after the lock is released.
    std::shared_ptr<Ad> ad;
    {
      std::lock_guard lock(mutex);
      // If the viewer closes show 1 early and show 2 opens, the closing timer of show 1 still
      // fires, finds generation 2 and leaves the new ad alone.
      if (!showing || showing->generation != gen) return;
      ad = showing->ad;
      showing.reset();
    }
    ad->notify_closed();
  }

  // The video of show `generation` has played to its end: the viewer earns the reward.
  void end_video(std::uint64_t gen) {
    std::shared_ptr<Ad> ad;
    {
      std::lock_guard lock(mutex);
      if (!showing || showing->generation != gen) return;
      // The show stays in place, so the ad remains on screen until `finish_show` ends it.
      showing->reward_earned = true;
      ad = showing->ad;
    }
    ad->notify_reward();
  }

  void start_load(const std::shared_ptr<Ad>& ad) {
    std::lock_guard lock(mutex);
    if (!is_valid_ad_unit_id(ad->ad_unit_id())) {
      if (reported_ids.insert(ad->ad_unit_id()).second)
        log().error("Ad network: ad unit id '" + ad->ad_unit_id() +
                    "' is not of the form publisher/unit; its ads never load");
      // Even with no delay the failure goes through a timer, so it is never raised from inside
      // `load`.
      schedule(ad->channel(), 0, [ad] {
        ad->notify_failed({AdErrorCode::INVALID_REQUEST, "Invalid ad unit id"});
      });
      return;
    }
    const float fill = config.fill_rate;
    // Decided when the load starts, not when it is answered. A draw is used up only for rates
    // strictly between 0 and 1.
    const bool filled = fill >= 1 || (fill > 0 && rng.value() < fill);
    schedule(ad->channel(), config.load_delay, [ad, filled] {
      if (filled)
        ad->notify_loaded();
      else
        ad->notify_failed({AdErrorCode::NO_FILL, "No ad to show"});
    });
  }

  void start_show(const std::shared_ptr<Ad>& ad) {
    std::lock_guard lock(mutex);
    // One full-screen ad at a time, and only a loaded one; a real network would report a show
    // failure here, an event the game does not listen to.
    if (showing || !ad->take_loaded()) return;
    const std::uint64_t gen = ++generation;
    showing = Showing{ad, gen, config.clock, 0, SteadyClock::now(), config.ad_duration};
    // Raised with the lock still held, so no timer of this show can be taken first, and `opening`
    // precedes the reward and the close even with zero durations.
    ad->notify_opening();
    if (config.watch_to_end) {
      schedule(ad->channel(), config.ad_duration, [this, gen] { end_video(gen); });
      schedule(ad->channel(), config.ad_duration + config.close_delay,
               [this, gen] { finish_show(gen); });
    } else {
      // No reward timer is set here, so this viewer earns nothing even if `skip_after` exceeds the
      // video length.
      schedule(ad->channel(), config.skip_after, [this, gen] { finish_show(gen); });
    }
  }
};

void SimulatedAdNetwork::Ad::load(const AdRequest& /*request*/) {
  // `shared_from_this` needs the ad to be owned by a shared pointer, as `create_rewarded_ad`
  // ensures. Once the network is gone, the call does nothing and no event follows.
  if (auto core = core_.lock()) core->start_load(std::static_pointer_cast<Ad>(shared_from_this()));
}

void SimulatedAdNetwork::Ad::show() {
  if (auto core = core_.lock()) core->start_show(std::static_pointer_cast<Ad>(shared_from_this()));
}

SimulatedAdNetwork::SimulatedAdNetwork() : SimulatedAdNetwork(Config{}) {}

SimulatedAdNetwork::SimulatedAdNetwork(Config config) : core_(std::make_shared<Core>(config)) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  core_->wake.notify_all();
  // Joined without the lock, which the worker needs in order to see `stopping` and leave. The
  // timers are cleared only afterwards, when the worker can no longer touch them.
  if (core_->worker.joinable()) core_->worker.join();
  std::vector<Core::Timer> timers;
  {
    std::lock_guard lock(core_->mutex);
    // Swapped into a local declared outside the block, so the timers' functions and the ads they
    // hold are released after the unlock.
    timers.swap(core_->timers);
    core_->showing.reset();
  }
}

bool SimulatedAdNetwork::is_valid_ad_unit_id(std::string_view id) {
  const auto slash = id.find('/');
  if (slash == std::string_view::npos) return false;
  const auto part_ok = [](std::string_view part) {
    if (part.empty() || part.size() > 64) return false;
    return std::all_of(part.begin(), part.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '-' || c == '_' || c == '.';
    });
  };
  // Splits at the first slash, so "pub/unit_1" passes, while "a/b/c" fails because its second
  // part, "b/c", contains a slash.
  return part_ok(id.substr(0, slash)) && part_ok(id.substr(slash + 1));
}

SimulatedAdNetwork::Config SimulatedAdNetwork::config() const {
  std::lock_guard lock(core_->mutex);
  return core_->config;
}

void SimulatedAdNetwork::set_config(const Config& config) {
  std::lock_guard lock(core_->mutex);
  core_->config = config;
  core_->rng.set_seed(config.seed);
}

void SimulatedAdNetwork::initialize(std::shared_ptr<AdEventChannel> channel, Callback on_complete) {
  std::lock_guard lock(core_->mutex);
  if (core_->initialized) {
    if (on_complete) channel->post(std::move(on_complete));
    return;
  }
  // A raw pointer, because the function is stored inside the state it points to and a shared one
  // would keep that state alive through itself.
  Core* core = core_.get();
  core_->schedule(channel, core_->config.initialize_delay,
                  [core, channel, on_complete = std::move(on_complete)]() mutable {
                    {
                      std::lock_guard lock(core->mutex);
                      core->initialized = true;
                    }
                    if (on_complete) channel->post(std::move(on_complete));
                  });
}

std::shared_ptr<RewardedAd> SimulatedAdNetwork::create_rewarded_ad(
    const std::string& ad_unit_id, std::shared_ptr<AdEventChannel> channel) {
  return std::make_shared<Ad>(core_, ad_unit_id, std::move(channel));
}

void SimulatedAdNetwork::update(const AdEventChannel& channel, float dt) {
  std::vector<Core::Timer> due;
  {
    std::lock_guard lock(core_->mutex);
    core_->prune();
    for (Core::Timer& t : core_->timers)
      if (t.clock == Clock::GAME && t.channel.get() == &channel) t.remaining -= dt;
    // The small tolerance absorbs rounding from repeatedly subtracting `dt`, which could otherwise
    // delay a timer by one frame.
    due = core_->take_due([&channel](const Core::Timer& t) {
      return t.clock == Clock::GAME && t.channel.get() == &channel && t.remaining <= 1e-6;
    });
#ifdef __EMSCRIPTEN__
    const auto now = SteadyClock::now();
    for (auto& t : core_->take_due(
             [now](const Core::Timer& t) { return t.clock == Clock::REAL && t.due <= now; }))
      due.push_back(std::move(t));
#endif
    auto& s = core_->showing;
    if (s && s->clock == Clock::GAME && s->ad->channel().get() == &channel) s->elapsed += dt;
  }
  // Timers scheduled by these functions wait for a later update; they get none of this frame's
  // `dt`.
  for (auto& t : due) t.fire();
}

void SimulatedAdNetwork::render() {
  AdScreen* screen = nullptr;
  AdScreenState state;
  {
    std::lock_guard lock(core_->mutex);
    const auto& s = core_->showing;
    if (!core_->screen || !s) return;
    screen = core_->screen;
    state.ad_unit_id = s->ad->ad_unit_id();
    state.elapsed = s->clock == Clock::GAME
                        ? static_cast<float>(s->elapsed)
                        : std::chrono::duration<float>(SteadyClock::now() - s->started).count();
    state.duration = s->duration;
    state.reward_earned = s->reward_earned;
  }
  // Drawn from a copy with the lock released, since the screen's close button calls
  // `close_showing_ad`, which locks the same mutex.
  screen->draw(state);
}

void SimulatedAdNetwork::set_screen(AdScreen* screen) {
  std::lock_guard lock(core_->mutex);
  core_->screen = screen;
}

bool SimulatedAdNetwork::is_showing() const {
  std::lock_guard lock(core_->mutex);
  return core_->showing.has_value();
}

void SimulatedAdNetwork::close_showing_ad() {
  std::uint64_t gen = 0;
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return;
    gen = core_->showing->generation;
  }
  // Called after unlocking, as `finish_show` takes the lock itself. If the show ended in between,
  // the generation no longer matches and nothing happens.
  core_->finish_show(gen);
}

}  // namespace engine::ads
