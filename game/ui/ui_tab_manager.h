#pragma once

#include <vector>

#include "game/ui/ui_tab_button.h"
#include "game/ui/ui_view.h"

namespace game {

/// A view whose children are a fixed set of pages chosen by tab buttons: tab button i selects
/// page i.
class UITabManager : public UIView {
 public:
  /// The tab buttons; button i selects page i.
  std::vector<engine::Ref<UITabButton>> tabButtons;
  /// The pages, pushed as this view's child when their tab is selected.
  std::vector<engine::Ref<UIView>> UIViews;

  /// Initialises every page and shows every tab unselected.
  void init() override;
  /// Shows the view, then pushes the page selected last (page 0 at first).
  void show() override;
  /// Selects page `i` (target of tab button i).
  void onTabButton(int i) { onTabButton(i, nullptr); }
  /// Selects page `i`, handing `msg` to the page.
  void onTabButton(int i, engine::Object* msg);

  /// The page selected last (0 until a tab is chosen).
  int get_index() const { return index; }

 protected:
  /// The page selected last; showing the view again selects it.
  int index = 0;
};

}  // namespace game
