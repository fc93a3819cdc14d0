// What the UI does each frame for whoever reads it: the draw list of the render step, the order of
// the canvases, and the default font.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;

TEST(DrawList, ReadersSeeTheListOfTheLastRenderStep) {
  UIWorld u;
  Image& panel = u.image("Panel", {0, 0, 100, 100});
  Image& badge = u.image("Badge", {0, 0, 10, 10});
  u.w.run_frames(1);
  ASSERT_EQ(u.ui().draw_list().size(), 2u) << "the first request builds it";

  // A fully transparent image gets no draw item, but the list read here is still the last frame's,
  // so both items stay for now. From here the count goes 2, 1, 0: the panel drops out first and
  // the destroyed badge one frame later.
  panel.color.a = 0;
  EXPECT_EQ(u.ui().draw_list().size(), 2u) << "a change after the frame waits for the next one";
  u.w.scene.destroy(badge.game_object());
  u.w.run_frames(1);
  const auto& items = u.ui().draw_list();
  ASSERT_EQ(items.size(), 1u) << "the render step ran before the end-of-frame destruction";
  EXPECT_FALSE(items[0].object) << "so the badge is there, and gone since";
  EXPECT_NE(u.ui().describe().find("#0 (destroyed) image"), std::string::npos) << u.ui().describe();
  u.w.run_frames(1);
  EXPECT_TRUE(u.ui().draw_list().empty());

  // A label's item keeps its text right when the list is rebuilt over reused items.
  Text& long_label = u.box("Long", {0, 0, 500, 50}).game_object().add_component<Text>();
  long_label.text = "a label well past the short-string buffer";
  u.w.run_frames(1);
  long_label.text = "short";
  u.w.run_frames(1);
  ASSERT_EQ(u.ui().draw_list().size(), 1u);
  EXPECT_EQ(u.ui().draw_list()[0].text, "short");
}

TEST(Canvases, DrawBySortOrderThenHierarchyOrder) {
  TestWorld w;
  GameObject& left = w.make("Left");
  GameObject& right = w.make("Right");
  // The expected order follows from the table: D has the lowest sort order, -1. The zeros follow
  // the hierarchy, so B and C under Left come before A under Right, although A was created first,
  // and Root comes after them because its object was made later than Left and Right. Top ends the
  // list with 5.
  struct CanvasCase {
    const char* name;
    GameObject* parent;
    int sort_order;
  } cases[] = {
      {"A", &right, 0}, {"Top", nullptr, 5}, {"B", &left, 0},
      {"C", &left, 0},  {"D", &right, -1},   {"Root", nullptr, 0},
  };
  for (const CanvasCase& s : cases)
    Canvas::create(w.scene, s.name, s.parent ? &s.parent->transform() : nullptr).sort_order =
        s.sort_order;
  // Inside another canvas: drawn as part of it, never on its own.
  Canvas::create(w.scene, "Nested", &w.scene.find("Top")->transform()).sort_order = -10;
  w.run_frames(1);
  std::vector<std::string> order;
  for (Canvas* c : w.scene.service<UISystem>().canvases()) order.push_back(c->game_object().name());
  EXPECT_EQ(order, (std::vector<std::string>{"D", "B", "C", "A", "Root", "Top"}));
}

TEST(Font, TheDefaultFontIsResolvedOnceAndFollowsItsPath) {
  TestWorld w;
  const FontRef first = Font::default_font();
  EXPECT_EQ(Font::default_font().get(), first.get());
  EXPECT_TRUE(first->valid()) << "read whole from " << Font::kDefaultPath;

  // An existing directory gets past the opening of the file and fails at the font data, which
  // still yields a non-null font object whose valid() is false.
  const std::string dir = std::filesystem::temp_directory_path().string();
  Font::set_default_path(dir);
  const FontRef other = Font::default_font();
  EXPECT_NE(other.get(), first.get());
  EXPECT_EQ(other->path(), dir);
  EXPECT_FALSE(other->valid());
  EXPECT_TRUE(w.logged("Font file '" + dir + "' is not a TrueType font"))
      << "a directory opens but holds no font";
  // The default path is static and outlives this test, so it has to be put back. The first font
  // must then return as the same object, not as a second read.
  Font::set_default_path(Font::kDefaultPath);
  EXPECT_EQ(Font::default_font().get(), first.get()) << "back to the font read before";
}
