#pragma once
// The events of a rewarded ad and their arguments. Handlers always run on the main thread: a
// network raises an event from whatever thread it likes and the ad's channel carries it over.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine::ads {

class RewardedAd;

/// Arguments of the events that carry nothing (loaded, opening, closed).
struct AdEventArgs {};

/// Why a load failed, as a network reports it.
enum class AdErrorCode { INTERNAL_ERROR, INVALID_REQUEST, NETWORK_ERROR, NO_FILL };

/// Arguments of the failed-to-load event.
struct AdError {
  AdErrorCode code = AdErrorCode::INTERNAL_ERROR;
  std::string message;
};

/// Arguments of the user-earned-reward event: what the ad unit is configured to grant.
struct AdReward {
  std::string type = "reward";
  double amount = 1;
};

/// One event of an ad: any number of handlers, called in subscription order.
template <typename Args>
class AdEvent {
 public:
  using Handler = std::function<void(RewardedAd& sender, const Args& args)>;

  /// Adds a handler; the returned id removes it again.
  int subscribe(Handler handler) {
    handlers_.push_back({next_id_, std::move(handler)});
    return next_id_++;
  }
  /// Removes the handler with `id` (unknown ids are ignored).
  void unsubscribe(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  /// Removes every handler.
  void clear() { handlers_.clear(); }
  /// Number of handlers.
  std::size_t handler_count() const { return handlers_.size(); }
  /// Calls every handler (main thread). A handler may subscribe or unsubscribe: the ones present
  /// when the event was raised are called.
  void raise(RewardedAd& sender, const Args& args) {
    const auto handlers = handlers_;
    for (const auto& e : handlers) e.handler(sender, args);
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  std::vector<Entry> handlers_;
  int next_id_ = 1;
};

}  // namespace engine::ads
