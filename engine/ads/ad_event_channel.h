#pragma once
// The road from an ad network's threads to one scene's main thread.

#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/main_thread_queue.h"

namespace engine::ads {

/// Carries work posted on any thread into a scene's main-thread queue, where the event step of the
/// next frame tick runs it. Closed when the scene goes away, after which posts are dropped, so a
/// network thread that outlives the scene never touches a dead queue.
class AdEventChannel {
 public:
  /// A channel into `queue`, open.
  explicit AdEventChannel(MainThreadQueue& queue) : queue_(&queue) {}
  AdEventChannel(const AdEventChannel&) = delete;
  AdEventChannel& operator=(const AdEventChannel&) = delete;

  /// Queues `task` for the main thread; safe from any thread. Returns false (dropping the task)
  /// once the channel is closed.
  bool post(std::function<void()> task);
  /// Stops delivery; when this returns no further task reaches the queue.
  void close();
  /// Whether tasks are still delivered.
  bool is_open() const;

 private:
  mutable std::mutex mutex_;
  MainThreadQueue* queue_;
};

}  // namespace engine::ads
