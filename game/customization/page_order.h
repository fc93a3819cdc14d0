#pragma once
// How the touch lists order their pages: by scene-object name, the way the platform's ordinary
// culture-aware string comparison orders the plain ASCII names that pages carry.

#include <string_view>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

/// Compares two page names culture-aware: negative when `a` sorts first, 0 when they are the
/// same string, positive when `b` sorts first.
int compare_page_names(std::string_view a, std::string_view b);

/// The direct children of `parent` whose own active flag is set, sorted by name with
/// `compare_page_names` (equal names keep their child order); each is then moved to sibling
/// position k, k being its place in the sorted list.
std::vector<engine::Transform*> order_pages_by_name(engine::Transform& parent);

}  // namespace game
