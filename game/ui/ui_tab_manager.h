#pragma once

#include <vector>

#include "game/ui/ui_tab_button.h"
#include "game/ui/ui_view.h"

namespace game {

/// A view whose children are a fixed set of pages chosen by tab buttons; page i belongs to button i.
class UITabManager : public UIView {
 public:
  std::vector<engine::Ref<UITabButton>> tabButtons;
  std::vector<engine::Ref<UIView>> UIViews;

  /// Initialises every page and shows every tab unselected.
  void init() override;
  /// Shows the view, then pushes the page selected last (page 0 at first).
  void show() override;
  /// Selects page `i` (target of tab button i).
  void onTabButton(int i) { onTabButton(i, nullptr); }
  /// Selects page `i`, handing `msg` to the page.
  void onTabButton(int i, engine::Object* msg);

  int get_index() const { return index; }

 protected:
  int index = 0;
};

}  // namespace game
