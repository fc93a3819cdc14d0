/*
 * Checks how four components fit the UI and the camera to the screen: a panel lowered to the safe
 * area's top, a name field as wide as its text, a camera whose height comes from the screen ratio,
 * and a label kept over a 3D object. The tests build a scene in a TestWorld, run frames and read
 * back positions and sizes. The name tests share the NameField fixture and depend on the
 * DataManager singleton, which is dropped and reloaded from the store to act out a restart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/storage/json.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/profile/data_manager.h"
#include "game/ui/camera_ui_3d.h"
#include "game/ui/resize_canvas_to_safe_size.h"
#include "game/ui/resize_text_input.h"
#include "game/ui/ui_follow_object.h"
#include "test_world.h"

using engine::Key;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;
using game::DataManager;

// ---------------------------------------------------------------------------------------------
// The safe-area panel

TEST(ResizeCanvasToSafeSize, LowersTheTopEdgeByTheInsetUpTo36Pixels) {
  struct Case {
    const char* name;
    int width, height;
    float safe_top;  // top edge of the safe area, in pixels
    float inset;     // how far the panel's top edge moves down, in pixels
  };
  // The inset is height minus safe_top, capped at 36: 1920 - 1896 gives 24, while 1920 - 1800 =
  // 120 is cut to 36. Both values are screen pixels whatever the canvas scale: 960 - 940 stays 20
  // at scale 0.5, and 2880 - 2800 = 80 is cut to 36, not 54, at scale 1.5.
  const Case cases[] = {
      {"safe area reaches the top", 1080, 1920, 1920, 0},
      {"status bar inside the limit", 1080, 1920, 1896, 24},
      {"exactly 36", 1080, 1920, 1884, 36},
      {"notch taller than 36", 1080, 1920, 1800, 36},
      {"half-size screen, canvas scale 0.5", 540, 960, 940, 20},
      {"large screen, canvas scale 1.5", 1620, 2880, 2800, 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    auto& screen = w.scene.service<engine::Screen>();
    screen.set_size(c.width, c.height);
    screen.set_safe_area({0, 0, static_cast<float>(c.width), c.safe_top});
    auto& canvas = engine::Canvas::create(w.scene, "Canvas");
    RectTransform& panel = canvas.rect_transform().create_child("Panel");
    panel.stretch_to_parent();
    panel.set_offset_min({0, 0});
    panel.set_offset_max({12, 0});  // a panel laid out a little wider on the right keeps that
    panel.game_object().add_component<game::ResizeCanvasToSafeSize>();
    w.run_frames(1);

    EXPECT_EQ(game::ResizeCanvasToSafeSize::top_inset(screen), c.inset);
    const engine::Rect r = panel.screen_rect();
    // Offsets are in canvas units, so the 12 set on the right becomes 6 pixels at scale 0.5 and 18
    // at scale 1.5.
    const float scale = canvas.scale_factor();
    EXPECT_NEAR(r.y_max(), static_cast<float>(c.height) - c.inset, 1e-2f) << "top edge";
    EXPECT_NEAR(r.y, 0, 1e-2f) << "bottom edge stays";
    EXPECT_NEAR(r.x, 0, 1e-2f) << "left edge stays";
    EXPECT_NEAR(r.x_max(), static_cast<float>(c.width) + 12 * scale, 1e-2f) << "right edge stays";

    // Fitted once: a later rotation or notch change is not followed.
    screen.set_safe_area({0, 0, static_cast<float>(c.width), static_cast<float>(c.height) - 10});
    // The new area would ask for an inset of 10, a value no row expects, so a second fitting would
    // fail the check below.
    w.run_frames(2);
    EXPECT_NEAR(panel.screen_rect().y_max(), static_cast<float>(c.height) - c.inset, 1e-2f);
  }
}

// ---------------------------------------------------------------------------------------------
// The name field

namespace {

/// The profile screen's name field: a 250 x 64 field with a 16-character limit, its label, a
/// hidden label that measures the name, and a pencil button that extends the field.
struct NameField {
  // Members initialise in declaration order: the world, then the canvas, then the rects created
  // under it. Moving one above what it is built from would use an object that does not exist yet.
  TestWorld w;
  engine::Input& input = w.scene.service<engine::Input>();
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
  RectTransform& field_rect = canvas.rect_transform().create_child("Name");
  RectTransform& label_rect = field_rect.create_child("Text");
  RectTransform& size_rect = canvas.rect_transform().create_child("TextSize");
  RectTransform& pencil_rect = canvas.rect_transform().create_child("Pencil");
  engine::InputField* field = nullptr;
  engine::Text* label = nullptr;
  engine::Text* measure = nullptr;
  game::ResizeTextInput* resize = nullptr;
  // Store writes counted at the end of construction, so that tests can tell writes made by an edit
  // from those made while setting up.
  std::size_t saves_before = 0;

  // An empty argument leaves the profile alone; the tests then expect the name Player1.
  explicit NameField(const std::string& saved_name = "") {
    if (!saved_name.empty()) {
      DataManager::instance().set_name(saved_name);
      DataManager::reset();  // the game starts over a profile with that name
    }
    field_rect.set_size_delta({250, 64});
    field_rect.set_anchored_position({0, 400});
    field_rect.game_object().add_component<engine::Image>();
    label_rect.stretch_to_parent();
    label = &label_rect.game_object().add_component<engine::Text>();
    label->raycast_target = false;
    field = &field_rect.game_object().add_component<engine::InputField>();
    field->text_component = *label;
    field->character_limit = game::ResizeTextInput::kNameCharacterLimit;

    // The text is measured by a separate label because the visible one stretches with the field:
    // its width follows the field, not the text.
    size_rect.set_anchored_position({0, -400});
    measure = &size_rect.game_object().add_component<engine::Text>();
    measure->raycast_target = false;
    measure->color = engine::Color::clear();
    size_rect.game_object().add_component<engine::ContentSizeFitter>().horizontal_fit =
        engine::ContentSizeFitter::FitMode::PREFERRED_SIZE;

    resize = &field_rect.game_object().add_component<game::ResizeTextInput>();
    resize->input_field = *field;
    resize->text_size = *measure;
    // As the scene wires them.
    field->on_value_changed.add_listener(*resize,
                                         [r = resize](const std::string& t) { r->on_edit(t); });
    field->on_end_edit.add_listener(*resize,
                                    [r = resize](const std::string& t) { r->on_end_edit(t); });
    pencil_rect.set_size_delta({64, 64});
    pencil_rect.set_anchored_position({300, 400});
    pencil_rect.game_object().add_component<engine::Image>();
    // Wired by method name, where the two field events above use lambdas, so the compiler would
    // not notice here if `extend` were renamed.
    pencil_rect.game_object().add_component<engine::Button>().on_click.add_listener(*resize,
                                                                                    "extend");
    w.run_frames(3);
    saves_before = w.store.set_count();
  }

  engine::EventSystem& events() { return w.scene.service<engine::EventSystem>(); }
  /// Taps the field, deletes everything in it and types `text` (if any), one frame each.
  void retype(const std::string& text) {
    ASSERT_TRUE(events().tap("Canvas/Name"));
    w.run_frames(1);
    ASSERT_TRUE(field->is_focused());
    // One backspace removes one character, so the presses are counted in characters rather than
    // bytes. They are queued together and handled in one frame: Player1 takes seven.
    for (std::size_t i = engine::utf8::length(field->text()); i > 0; --i)
      input.press_key(Key::BACKSPACE);
    w.run_frames(1);
    if (!text.empty()) {
      input.type_text(text);
      w.run_frames(1);
    }
  }
  void press_return() {
    input.press_key(Key::RETURN);
    w.run_frames(1);
  }
  /// The name as the next start of the game reads it from the store.
  std::string name_after_restart() {
    // Dropping the instance makes the next instance() call load from the store, so this returns
    // what was written and not the value held in memory.
    DataManager::reset();
    return DataManager::instance().user_data.name;
  }
  // 75 is the padding added to the measured text; for an empty text it is the whole width.
  float fitted_width() const { return measure->rect_transform().width() + 75; }
};

}  // namespace

TEST(ResizeTextInput, ShowsTheSavedNameAndFitsItsWidthToIt) {
  NameField s("Alexandra");
  EXPECT_EQ(s.field->text(), "Alexandra");
  EXPECT_EQ(s.label->text, "Alexandra");
  EXPECT_EQ(s.measure->text, "Alexandra");
  EXPECT_NEAR(s.measure->rect_transform().width(), s.measure->preferred_width(), 1e-3f);
  EXPECT_GT(s.measure->preferred_width(), 0);
  EXPECT_NEAR(s.field_rect.width(), s.fitted_width(), 1e-3f);
  EXPECT_EQ(s.field_rect.height(), 64);
  EXPECT_EQ(s.w.store.set_count(), s.saves_before) << "showing the name saves nothing";
}

TEST(ResizeTextInput, EndingAnEditSavesWhatWasTypedExceptAnEmptyName) {
  struct Case {
    const char* name;
    std::string typed;  // after deleting the old name
    std::string saved;  // the name afterwards
    bool saves;
  };
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  // Each row starts from Player1. The 22 letters A to V are cut after P. The byte FF is never
  // valid in UTF-8 and a final C3 lacks its second byte, so each becomes its own U+FFFD.
  const Case cases[] = {
      {"a new name", "Bob", "Bob", true},
      {"empty restores the saved name", "", "Player1", false},
      {"spaces only are a name", "   ", "   ", true},
      {"accents and emoji", "Zo\xC3\xAB \xF0\x9F\x99\x82", "Zo\xC3\xAB \xF0\x9F\x99\x82", true},
      {"cut at 16 characters", "ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOP", true},
      {"invalid bytes are replaced", "Bo\xFF\xC3", "Bo" + replacement + replacement, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NameField s;
    s.retype(c.typed);
    s.press_return();
    EXPECT_FALSE(s.field->is_focused());
    EXPECT_EQ(s.field->text(), c.saved) << "the field shows the name";
    EXPECT_EQ(s.measure->text, c.saved) << "the measuring label follows";
    EXPECT_EQ(DataManager::instance().user_data.name, c.saved);
    EXPECT_TRUE(engine::utf8::is_valid(DataManager::instance().user_data.name));
    // A saved name costs exactly one write, so the backspaces and the typing before Return must
    // not reach the store, and neither must restoring the old name.
    EXPECT_EQ(s.w.store.set_count(), s.saves_before + (c.saves ? 1 : 0)) << "saved at once";
    const auto stored = engine::parse_json(s.w.store.get(DataManager::kUserDataKey, ""));
    ASSERT_TRUE(stored.has_value()) << "the profile stays readable JSON";
    EXPECT_EQ((*stored)["name"], c.saved);
    EXPECT_EQ(s.name_after_restart(), c.saved) << "and reads back the same";
  }
}

// Calls the handler directly, past the field's own handling of typed text. C3 opens a two-byte
// sequence that '(' cannot continue, so the lone byte becomes U+FFFD and the bracket survives:
// three bytes in, five bytes out.
TEST(ResizeTextInput, ANameFromElsewhereIsMadeValidBeforeItIsStored) {
  NameField s;
  s.resize->on_end_edit(std::string("A\xC3(", 3));
  EXPECT_EQ(DataManager::instance().user_data.name, "A\xEF\xBF\xBD(");
  EXPECT_EQ(s.name_after_restart(), "A\xEF\xBF\xBD(");
}

TEST(ResizeTextInput, LogsEveryEditAndRefitsAsTheTextChanges) {
  NameField s;
  const float wide = s.field_rect.width();
  const std::size_t logged_before = s.w.log_lines().size();
  s.retype("Al");
  s.input.type_text("i");
  s.w.run_frames(2);
  EXPECT_EQ(s.measure->text, "Ali");
  EXPECT_NEAR(s.field_rect.width(), s.fitted_width(), 1e-3f) << "fitted while typing";
  EXPECT_LT(s.field_rect.width(), wide) << "'Ali' is narrower than 'Player1'";

  const std::vector<std::string> edits(
      s.w.log_lines().begin() + static_cast<std::ptrdiff_t>(logged_before), s.w.log_lines().end());
  // Seven backspaces in one frame still log seven texts, from Player down to the empty one. "Al"
  // arrives in one go and logs one line; the later "i" adds the last.
  const std::vector<std::string> want = {"Player", "Playe", "Play", "Pla", "Pl",
                                         "P",      "",      "Al",   "Ali"};
  EXPECT_EQ(edits, want) << "one line per edit with the current text";

  s.retype("");
  s.w.run_frames(2);
  EXPECT_NEAR(s.field_rect.width(), 75, 1e-3f) << "an empty text leaves the padding";
  s.press_return();
  s.w.run_frames(2);
  EXPECT_NEAR(s.field_rect.width(), wide, 1e-3f) << "the restored name is fitted again";
}

TEST(ResizeTextInput, ExtendHoldsUntilTheNextPhysicsStepRefits) {
  NameField s;
  const float fitted = s.field_rect.width();
  // If the fitted width were 250 as well, the extended state could not be told from the fitted
  // one.
  ASSERT_NE(fitted, 250);
  ASSERT_TRUE(s.events().tap("Canvas/Pencil"));
  s.w.run_frames(1);
  EXPECT_EQ(s.field_rect.width(), 250) << "extended by the button";
  EXPECT_EQ(s.field_rect.height(), 64);

  // Frames without a physics step keep the extended width; the first step fits it again.
  bool refitted = false;
  for (int frame = 0; frame < 4 && !refitted; ++frame) {
    // fixed_time moves when a physics step runs, so comparing it across the frame tells which
    // width to expect: the fitted one after a step, 250 without.
    const float steps_before = s.w.scene.time().fixed_time();
    s.w.run_frames(1);
    const bool stepped = s.w.scene.time().fixed_time() != steps_before;
    EXPECT_EQ(s.field_rect.width(), stepped ? fitted : 250.0f) << "frame " << frame;
    refitted = stepped;
  }
  EXPECT_TRUE(refitted);
}

TEST(ResizeTextInput, ExtendLastsUntilAStepEvenWithShortFrames) {
  NameField s;
  const float fitted = s.field_rect.width();
  ASSERT_TRUE(s.events().tap("Canvas/Pencil"));
  s.w.scene.tick(0.001f);
  ASSERT_EQ(s.field_rect.width(), 250);
  int short_frames = 0;
  // The cap ends the loop after 100 ticks, or 0.1 s of game time, if the field never shrinks; the
  // width check at the end then fails.
  while (s.field_rect.width() == 250 && short_frames < 100) {
    s.w.scene.tick(0.001f);
    ++short_frames;
  }
  EXPECT_GT(short_frames, 1) << "several frames pass before the next physics step";
  EXPECT_NEAR(s.field_rect.width(), fitted, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// The menu camera

TEST(CameraUI3D, HeightFollowsTheScreenRatioPlusTheOffset) {
  struct Case {
    int width, height;
    float offset;
    float y;
  };
  // The expected y is height / width held between 1.45 and 3, plus the offset. The offset comes
  // after the limit: 2160 / 1080 + 2 gives 4, above 3. 1080 / 1920 is about 0.56 and rises to
  // 1.45, while 3500 / 1000 = 3.5 drops to 3.
  const Case cases[] = {
      {1080, 2160, 2, 4},                  // 2:1 portrait
      {1536, 2048, 0, 1.45f},              // 4:3 (about 1.33) counts as 1.45
      {1920, 1080, 0, 1.45f},              // landscape too
      {1080, 1920, 0, 1920.0f / 1080.0f},  // 16:9, about 1.78
      {1080, 1920, 3, 1920.0f / 1080.0f + 3},
      {1000, 3500, 0, 3},  // taller than 3 counts as 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " offset " +
                 std::to_string(c.offset));
    TestWorld w;
    w.scene.service<engine::Screen>().set_size(c.width, c.height);
    // Starts away from the expected x and z, so the checks for 0 and 18 prove that the component
    // writes them.
    engine::GameObject& cam = w.make("PreviewCamera", nullptr, {5, 5, 5});
    cam.add_component<engine::Camera>();
    auto& fit = cam.add_component<game::CameraUI3D>();
    fit.camera_offset = c.offset;
    w.run_frames(1);
    const Vec3 p = cam.transform().position();
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, c.y, 1e-4f);
    EXPECT_NEAR(p.z, 18, 1e-5f);
  }
}

TEST(CameraUI3D, FollowsANewOffsetAndScreenAtTheNextFrame) {
  TestWorld w;
  engine::GameObject& cam = w.make("PreviewCamera");
  auto& fit = cam.add_component<game::CameraUI3D>();
  w.run_frames(1);
  // No size was set, so this relies on the test world's default screen having the 1080 x 1920
  // ratio.
  EXPECT_NEAR(cam.transform().position().y, 1920.0f / 1080.0f, 1e-4f);
  fit.camera_offset = 2;  // the preview panel shows another page
  w.scene.service<engine::Screen>().set_size(1080, 2160);
  w.run_frames(1);
  EXPECT_NEAR(cam.transform().position().y, 4, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// UI over a 3D object

TEST(UIFollowObject, KeepsTheElementOverTheObjectOnEveryScreen) {
  struct Case {
    const char* name;
    int width, height;
    Vec2 anchor;
  };
  // An anchored position counts from the anchor, so the same screen point needs different values
  // in the first two rows. The other two rows make pixels and canvas units differ: 720 / 1080 is
  // 2/3.
  const Case cases[] = {
      {"reference screen, anchored bottom-left", 1080, 1920, {0, 0}},
      {"reference screen, anchored at the centre", 1080, 1920, {0.5f, 0.5f}},
      {"small screen (canvas scale 2/3)", 720, 1280, {0, 0}},
      {"large screen (canvas scale 1.5)", 1620, 2880, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.scene.service<engine::Screen>().set_size(c.width, c.height);
    engine::GameObject& cam_go = w.make("Camera", nullptr, {0, 1, -10});
    auto& cam = cam_go.add_component<engine::Camera>();
    // Same x and y as the camera and 10 units in front of it, so it projects to the middle of the
    // screen at any resolution.
    engine::GameObject& target = w.make("Character", nullptr, {0, 1, 0});
    auto& canvas = engine::Canvas::create(w.scene, "Canvas");
    canvas.world_camera = cam;
    RectTransform& label = canvas.rect_transform().create_child("NameTag");
    label.set_anchors(c.anchor, c.anchor);
    label.set_size_delta({200, 50});
    auto& follow = label.game_object().add_component<game::UIFollowObject>();
    follow.canvas = canvas;
    follow.target = target.transform();
    w.run_frames(1);

    // Straight ahead of the camera: the middle of the screen.
    const Vec2 centre = label.screen_rect().center();
    EXPECT_NEAR(centre.x, c.width / 2.0f, 1e-2f);
    EXPECT_NEAR(centre.y, c.height / 2.0f, 1e-2f);

    // The object walks up and to the right; the element follows at the next frame.
    target.transform().set_position({2, 3, 5});
    w.run_frames(1);
    // The expected point comes from the camera's own projection, in screen pixels. The two ASSERTs
    // make sure it has left the centre, where a label that never moved would still pass.
    const Vec3 p = cam.world_to_screen_point({2, 3, 5});
    ASSERT_GT(p.x, c.width / 2.0f);
    ASSERT_GT(p.y, c.height / 2.0f);
    const Vec2 now = label.screen_rect().center();
    EXPECT_NEAR(now.x, p.x, 1e-2f);
    EXPECT_NEAR(now.y, p.y, 1e-2f);
    // 200 canvas units are about 133 pixels at scale 2/3 and 300 at scale 1.5; following moves the
    // element without resizing it.
    EXPECT_NEAR(label.screen_rect().width, 200 * canvas.scale_factor(), 1e-2f) << "size stays";
  }
}
