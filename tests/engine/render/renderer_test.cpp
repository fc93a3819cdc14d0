/*
 * Checks how a scene becomes the RenderFrame that a backend draws. Objects are made in a TestWorld
 * and woken by run_frames; a test then either calls build_frame and inspects the result, or
 * installs a RecordingBackend and reads what each tick handed to it. Without such a backend the
 * world runs headless: frames are counted but their contents stay empty. Positions, colours and
 * letter counts are picked so that a single value tells which object, light, camera or tick a
 * frame came from.
 */
#include <gtest/gtest.h>
#include <link.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/headless_render_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "test_world.h"

using namespace engine;

namespace {

/// A backend that draws: it keeps a copy of what each frame held.
class RecordingBackend : public RenderBackend {
 public:
  struct Seen {
    // Counts are stored instead of the frame itself, so a test can compare several ticks after
    // they have all run.
    std::size_t meshes = 0, particles = 0, ui = 0;
    bool has_camera = false;
  };
  // Points at the test's own vector, because the backend is moved into the renderer and the test
  // keeps no handle to it.
  std::vector<Seen>* frames_seen;
  explicit RecordingBackend(std::vector<Seen>* out) : frames_seen(out) {}
  std::string name() const override { return "recording"; }
  bool draws() const override { return true; }
  void draw(const RenderFrame& f) override {
    frames_seen->push_back({f.meshes.size(), f.particles.size(), f.ui.size(), f.has_camera});
  }
  bool read_pixels(Sprite&) override { return false; }
  long frames() const override { return static_cast<long>(frames_seen->size()); }
};

/// A label that changes its text in update, to see which frame shows it.
class Ticker : public Behaviour {
 public:
  Ref<Text> label;
  int ticks = 0;
  // Tick n shows n letters, so the number of UI quads in a frame tells which tick's text it holds:
  // "WWW" gives 3.
  void update() override { label->text = std::string(static_cast<std::size_t>(++ticks), 'W'); }
};

// A world with a camera ten units back on the z axis. The member order matters: renderer and
// camera are initialised from w, so w has to be declared before them.
struct Scene3D {
  TestWorld w;
  Renderer& renderer = w.scene.service<Renderer>();
  Camera& camera = w.make("Camera", nullptr, {0, 0, -10}).add_component<Camera>();

  MeshRenderer& mesh(const std::string& name, Vec3 pos, Color color = Color::white()) {
    MeshRenderer& m = w.make(name, nullptr, pos).add_component<MeshRenderer>();
    m.material.color = color;
    return m;
  }
  // Builds a fresh frame on each call, so a change to a mask or an active flag shows up without
  // running another tick. The positions come back in draw order, which the tests compare as well.
  std::vector<Vec3> drawn_positions() {
    std::vector<Vec3> out;
    // The fourth column of a model matrix is its translation, which here is the object's world
    // position.
    for (const MeshDraw& d : renderer.build_frame().meshes) out.emplace_back(d.model[3]);
    return out;
  }
};

/// How many shared objects loaded into this process have `name` in their path.
int loaded(const char* name) {
  // dl_iterate_phdr takes a plain function pointer, so the lambda can't capture; the name and the
  // count travel through its data pointer instead.
  struct Search {
    const char* name;
    int found;
  } search{name, 0};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto& s = *static_cast<Search*>(data);
        // The path may be null, and building a string from a null pointer is undefined, so it is
        // tested first.
        if (info->dlpi_name && std::string(info->dlpi_name).find(s.name) != std::string::npos)
          ++s.found;
        // Zero continues the walk; a non-zero result would end it before the remaining objects
        // were looked at.
        return 0;
      },
      &search);
  return search.found;
}

}  // namespace

TEST(Renderer, HeadlessItCountsFramesAndBuildsNothing) {
  Scene3D s;
  s.mesh("Box", {0, 0, 0});
  s.w.run_frames(3);
  EXPECT_EQ(s.renderer.frame_count(), 3);
  EXPECT_EQ(s.renderer.backend().name(), "headless");
  // The scene does hold an enabled box, so an empty list means that the frame was not built, not
  // that there was nothing to show.
  EXPECT_TRUE(s.renderer.last_frame().meshes.empty());
  // With no image to save, the call reports failure through its result and names the path in the
  // log.
  EXPECT_FALSE(s.renderer.save_screenshot("/tmp/never.png"));
  EXPECT_TRUE(s.w.logged("/tmp/never.png"));
}

TEST(Renderer, AHeadlessRunLoadsNeitherTheOpenGlLoaderNorSdl) {
  // Both are opened by the first window and OpenGL backend, never linked.
  Scene3D s;
  s.mesh("Box", {0, 0, 0});
  s.w.run_frames(3);
  // A library linked into the test program would already be loaded at start-up, so this fails on a
  // link dependency even if no window is ever opened.
  EXPECT_EQ(loaded("libepoxy"), 0);
  EXPECT_EQ(loaded("libSDL2"), 0);
}

// Four ways to drop out of the frame are covered: a disabled renderer, an inactive parent, a
// destroyed object and a layer missing from the camera's mask.
TEST(Renderer, DrawsTheEnabledMeshesOfTheCameraLayers) {
  Scene3D s;
  s.mesh("Shown", {1, 0, 0});
  s.mesh("Disabled", {2, 0, 0}).set_enabled(false);
  GameObject& parent = s.w.make("Hidden_Parent");
  s.w.make("Child", &parent, {3, 0, 0}).add_component<MeshRenderer>();
  parent.set_active(false);
  MeshRenderer& other_layer = s.mesh("Other_Layer", {4, 0, 0});
  other_layer.game_object().set_layer(5);
  MeshRenderer& doomed = s.mesh("Doomed", {5, 0, 0});
  s.w.run_frames(1);
  // The mesh lives through one whole frame first, so this covers removing one that was already
  // being drawn. Destruction takes effect at the end of a frame, hence the second run.
  s.w.scene.destroy(doomed.game_object());
  s.w.run_frames(1);

  EXPECT_EQ(s.drawn_positions(), (std::vector<Vec3>{{1, 0, 0}, {4, 0, 0}}));
  // Clears bit 5 alone, so the mesh on layer 5 goes and the one at x = 1 stays. The value -1 used
  // below has all bits set and lets every layer through.
  s.camera.culling_mask = ~(1 << 5);
  EXPECT_EQ(s.drawn_positions(), (std::vector<Vec3>{{1, 0, 0}}));
  parent.set_active(true);
  s.camera.culling_mask = -1;
  // The child was created before the mesh at x = 4, yet comes after it, because it was enabled
  // only when its parent became active.
  EXPECT_EQ(s.drawn_positions(), (std::vector<Vec3>{{1, 0, 0}, {4, 0, 0}, {3, 0, 0}}))
      << "in the order they were enabled";
}

// From the camera at z = -10 the near glass is 5 away, the solid box 10 and the far glass 30. The
// solid one goes first, then the glass at 30, then the glass at 5, so that nearer glass blends
// over what lies behind it. The mesh with alpha 0 would change no pixel and is left out.
TEST(Renderer, SeeThroughMeshesComeAfterTheOpaqueOnesFarthestFirst) {
  Scene3D s;
  s.mesh("Glass_Near", {0, 0, -5}, {1, 1, 1, 0.5f});
  s.mesh("Solid", {0, 0, 0});
  s.mesh("Glass_Far", {0, 0, 20}, {1, 1, 1, 0.5f});
  s.mesh("Invisible", {0, 0, 1}, {1, 1, 1, 0});
  s.w.run_frames(1);
  EXPECT_EQ(s.drawn_positions(), (std::vector<Vec3>{{0, 0, 0}, {0, 0, 20}, {0, 0, -5}}));
}

TEST(Renderer, FrameCarriesTheCameraAndTheFirstDirectionalLight) {
  Scene3D s;
  s.camera.background_color = {0.1f, 0.2f, 0.3f, 1};
  GameObject& sun = s.w.make("Sun");
  sun.transform().set_rotation(euler(90, 0, 0));  // pointing straight down
  Light& light = sun.add_component<Light>();
  light.color = {1, 0.5f, 0.25f, 1};
  light.intensity = 2;
  // A second, dimmer light. While the sun is enabled it must not affect the frame; its 0.1 is what
  // shows once the sun is disabled.
  s.w.make("Moon").add_component<Light>().intensity = 0.1f;
  s.w.scene.service<Screen>().set_size(800, 600);
  s.w.run_frames(1);

  const RenderFrame& f = s.renderer.build_frame();
  EXPECT_EQ(f.width, 800);
  EXPECT_EQ(f.height, 600);
  EXPECT_TRUE(f.has_camera);
  EXPECT_EQ(f.clear_color, s.camera.background_color);
  EXPECT_TRUE(approx(f.light_direction, {0, -1, 0}));
  // Intensity scales the colour channels but not alpha: (1, 0.5, 0.25) times 2 is (2, 1, 0.5),
  // with alpha still 1.
  EXPECT_EQ(f.light_color, (Color{2, 1, 0.5f, 1}));
  // The frame's matrices put a point where the camera says it is on the screen.
  const Vec3 world{1, 2, 3};
  // Redoes by hand what a graphics driver does: dividing by w gives -1 to 1, which is then
  // stretched over the 800 by 600 screen, so 0 lands at pixel 400 across. The y axis isn't
  // flipped, so both sides count upwards from the bottom.
  const Vec4 clip = f.projection * f.view * Vec4(world, 1);
  const Vec2 pixels{(clip.x / clip.w + 1) / 2 * 800, (clip.y / clip.w + 1) / 2 * 600};
  const Vec3 expected = s.camera.world_to_screen_point(world);
  EXPECT_NEAR(pixels.x, expected.x, 1e-2f);
  EXPECT_NEAR(pixels.y, expected.y, 1e-2f);

  light.set_enabled(false);
  EXPECT_NEAR(s.renderer.build_frame().light_color.r, 0.1f * 1, 1e-6f) << "the next light";
}

TEST(Renderer, WithoutACameraOnlyTheUiIsDrawn) {
  TestWorld w;
  Renderer& renderer = w.scene.service<Renderer>();
  // This box would be drawn if there were a camera, which gives the empty mesh list below its
  // meaning.
  w.make("Box").add_component<MeshRenderer>();
  Canvas& canvas = Canvas::create(w.scene, "Canvas");
  RectTransform& label = canvas.rect_transform().create_child("Label");
  label.stretch_to_parent();
  label.game_object().add_component<Text>().text = "Hi";
  w.run_frames(1);
  const RenderFrame& f = renderer.build_frame();
  EXPECT_FALSE(f.has_camera);
  EXPECT_EQ(f.clear_color, Color::black());
  EXPECT_TRUE(f.meshes.empty());
  EXPECT_EQ(f.ui.size(), 2u) << "one quad per visible glyph";
}

TEST(Renderer, TheFrameShowsTheUiOfTheSameTick) {
  TestWorld w;
  // The renderer is made before anything touches the UI: its step must still come after the
  // UI's, or each frame would show the labels of the frame before.
  std::vector<RecordingBackend::Seen> seen;
  w.scene.service<Renderer>().set_backend(std::make_unique<RecordingBackend>(&seen));
  Canvas& canvas = Canvas::create(w.scene, "Canvas");
  RectTransform& rt = canvas.rect_transform().create_child("Label");
  rt.stretch_to_parent();
  Text& label = rt.game_object().add_component<Text>();
  w.make("Ticker").add_component<Ticker>().label = label;
  w.run_frames(3);
  ASSERT_EQ(seen.size(), 3u);
  // If the renderer ran before the UI step, the counts would lag by a tick: 0 in the first frame
  // and 2 in the third, instead of 1 and 3.
  EXPECT_EQ(seen[0].ui, 1u);
  EXPECT_EQ(seen[2].ui, 3u);
  EXPECT_FALSE(seen[0].has_camera);
}

// Drawing particles must leave the game's random sequence untouched, or a run with a window would
// play out differently from a headless one with the same seed.
TEST(Renderer, DrawingDoesNotDrawFromTheGameRandomSource) {
  Scene3D s;
  std::vector<RecordingBackend::Seen> seen;
  s.renderer.set_backend(std::make_unique<RecordingBackend>(&seen));
  GameObject& fx = s.w.make("Sparks");
  auto& effect = fx.add_component<ParticleEffect>();
  effect.looping = true;
  effect.play_on_awake = true;
  s.mesh("Box", {0, 0, 0});
  engine::random().set_seed(7);
  // The first number that seed 7 yields, taken from a separate generator so that the game's own
  // doesn't advance.
  const int expected = Random(7).range(0, 1000000);
  s.w.run_frames(30);
  ASSERT_EQ(seen.size(), 30u);
  // Guards against an empty success: without particles in the frame, the comparison below would
  // say nothing about effects.
  EXPECT_GT(seen.back().particles, 0u);
  // After 30 frames the game generator must still be at its first number; a single draw by an
  // effect would have moved it on.
  EXPECT_EQ(engine::random().range(0, 1000000), expected);
}

TEST(Renderer, TheCameraOfGreatestDepthIsTheOneShown) {
  // Every camera clears the whole screen, so the frame is the view of the last one drawn.
  struct Case {
    const char* name;
    float preview_depth;
    bool preview_enabled;
    // Name of the camera expected to win, turned into a reference to that camera inside the loop.
    const char* shown;
  };
  const Case cases[] = {
      {"a deeper preview covers the main camera", 1, true, "Preview"},
      {"equal depths: the main camera", 0, true, "Camera"},
      {"a disabled preview shows nothing", 1, false, "Camera"},
      {"a shallower preview is drawn over", -1, true, "Camera"},
  };
  for (const Case& c : cases) {
    Scene3D s;
    s.camera.game_object().set_tag("MainCamera");
    s.camera.background_color = {0.1f, 0.1f, 0.1f, 1};
    // Standing 300 units away and having its own background, the preview differs from the main
    // camera in both view matrix and clear colour, so either check alone tells which one was used.
    Camera& preview = s.w.make("Preview", nullptr, {300, 0, 0}).add_component<Camera>();
    preview.background_color = {0.9f, 0.8f, 0.5f, 1};
    preview.depth = c.preview_depth;
    preview.set_enabled(c.preview_enabled);
    s.w.run_frames(1);
    const Camera& expected = std::string(c.shown) == "Preview" ? preview : s.camera;
    EXPECT_EQ(s.renderer.build_frame().clear_color, expected.background_color) << c.name;
    EXPECT_EQ(s.renderer.build_frame().view, expected.view_matrix()) << c.name;
  }
}
