/*
 * Swaps the waiting tasks out under the mutex and runs them after releasing it, so a task may
 * itself post without deadlocking.
 */
#include "engine/core/main_thread_queue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
  }
  for (auto& t : batch) t();
}

std::size_t MainThreadQueue::size() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace engine
