#pragma once
// The base of everything a live reference can point at (scene objects and their components), and
// the live reference itself: it reports a destroyed target as gone instead of dangling.

#include <memory>
#include <string>
#include <utility>

namespace engine {

/// Shared by an object and the references to it; `alive` turns false when the object is destroyed.
struct Lifetime {
  bool alive = true;
};

/// A scene object or a component. Owned by its scene; never freed by hand.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  /// False once the scene has destroyed this object.
  bool alive() const { return lifetime_->alive; }
  /// The lifetime block references share.
  const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

 protected:
  friend class Scene;
  void mark_destroyed() { lifetime_->alive = false; }

 private:
  std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
};

/// A live reference to an object of type T: empty, or pointing at an object that may be destroyed
/// later, after which `get()` answers null and the reference converts to false.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}              // NOLINT: references start empty, like editor fields
  Ref(T* target) { reset(target); }   // NOLINT
  Ref(T& target) { reset(&target); }  // NOLINT
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {  // NOLINT
    reset(other.get());
  }

  /// Points at `target` (or at nothing).
  void reset(T* target = nullptr) {
    ptr_ = target;
    life_ = target ? static_cast<const Object*>(target)->lifetime() : nullptr;
  }
  /// The target, or null when empty or destroyed.
  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  /// The target; the caller knows it is there.
  T* operator->() const { return get(); }
  /// The target; the caller knows it is there.
  T& operator*() const { return *get(); }
  /// True while the reference points at a live object.
  explicit operator bool() const { return get() != nullptr; }
  /// True when the reference was set to an object that has since been destroyed.
  bool destroyed() const { return life_ && !life_->alive; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::shared_ptr<Lifetime> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
