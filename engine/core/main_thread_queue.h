#pragma once
// Work posted from other threads (ad network events, audio callbacks) to run on the main thread
// during the event step of the next frame tick.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

/// A thread-safe queue of tasks drained on the main thread.
class MainThreadQueue {
 public:
  /// Adds a task; safe from any thread.
  void post(std::function<void()> task);
  /// Runs every task posted before this call, in posting order. Tasks posted while draining run
  /// at the next drain.
  void drain();
  /// Number of tasks waiting.
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
