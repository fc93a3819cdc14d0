/*
 * Maps layer names to slots in one shared table and builds masks by looking up each name and
 * setting its bit.
 */
#include "engine/scene/layers.h"

namespace engine {

Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  names_[8] = "Ground";
}

void Layers::define(int index, std::string name) {
  if (index >= 0 && index < kCount) names_[index] = std::move(name);
}

int Layers::name_to_layer(std::string_view name) const {
  for (int i = 0; i < kCount; ++i)
    if (!names_[i].empty() && names_[i] == name) return i;
  return -1;
}

std::string_view Layers::layer_to_name(int index) const {
  if (index < 0 || index >= kCount) return {};
  return names_[index];
}

int Layers::get_mask(std::initializer_list<std::string_view> names) const {
  int mask = 0;
  for (auto n : names) {
    const int l = name_to_layer(n);
    // "Water" and "UI" give 16 | 32 = 48. An unknown name yields -1 and is skipped, as a negative
    // shift is undefined.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

Layers& layers() {
  static Layers table;
  return table;
}

}  // namespace engine
