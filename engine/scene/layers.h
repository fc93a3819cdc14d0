#pragma once
// The project's named layers. A scene object carries a layer index; masks are `1 << layer`.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// The table of layer names (32 slots), shared by the whole project.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kAllMask = -1;

  /// The table with the built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
  /// 4 "Water", 5 "UI", and the game's walkable surfaces, 8 "Ground".
  Layers();
  /// Names slot `index`.
  void define(int index, std::string name);
  /// The index of a named layer, or -1.
  int name_to_layer(std::string_view name) const;
  /// The name of a slot ("" when unnamed or out of range).
  std::string_view layer_to_name(int index) const;
  /// The mask with the bits of every named layer that exists.
  int get_mask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> names_;
};

/// The project's layer table.
Layers& layers();

}  // namespace engine
