// The OpenGL backend in a real context (SDL's offscreen driver): what instancing, patterns and
// the UI atlas draw, and how few calls they take.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <SDL2/SDL.h>
#include <sys/stat.h>

#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/camera.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "game/character/character_visual.h"
#include "temp_dir.h"
#include "test_world.h"
#include "ui_box.h"

using namespace engine;

namespace {

constexpr int kSize = 128;

/// The one window of the test program (SDL allows one), made on first use.
SdlWindow& window() {
  static std::unique_ptr<SdlWindow> w = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowOptions o;
    o.width = kSize;
    o.height = kSize;
    return std::make_unique<SdlWindow>(o);
  }();
  return *w;
}

/// A scene drawn by the OpenGL backend into the window, with a camera looking along +z from
/// z = -3 at a white background.
struct GlWorld {
  SdlWindow& win = window();
  TestWorld w;
  Renderer& renderer = w.scene.service<Renderer>();
  Camera& camera = w.make("Camera", nullptr, {0, 0, -3}).add_component<Camera>();
  GlRenderBackend* gl = nullptr;

  /// With `programs`, the backend keeps its linked programs there (and takes them from there).
  explicit GlWorld(const std::filesystem::path& programs = {}) {
    w.scene.service<Screen>().set_size(kSize, kSize);
    camera.background_color = Color::white();
    auto backend = std::make_unique<GlRenderBackend>(GlslDialect::GLSL_330_CORE, programs);
    gl = backend.get();
    renderer.set_backend(std::move(backend));
  }
  ~GlWorld() { renderer.set_backend(nullptr); }

  MeshRenderer& mesh(PrimitiveType type, Vec3 pos, Vec3 scale, Color color) {
    GameObject& go = w.make("Mesh", nullptr, pos);
    go.transform().set_local_scale(scale);
    auto& m = go.add_component<MeshRenderer>();
    m.mesh = type;
    m.material.color = color;
    m.material.unlit = true;
    return m;
  }
  Sprite shot() {
    w.run_frames(1);
    Sprite s;
    EXPECT_TRUE(renderer.backend().read_pixels(s));
    return s;
  }
};

struct Rgb {
  int r, g, b;
};

/// The pixel at (x, y) from the bottom-left.
Rgb at(const Sprite& img, int x, int y) {
  const std::uint8_t* p =
      &img.rgba[(static_cast<std::size_t>(img.height - 1 - y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool near(Rgb a, Color c, int tolerance = 2) {
  auto b = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return std::abs(a.r - b(c.r)) <= tolerance && std::abs(a.g - b(c.g)) <= tolerance &&
         std::abs(a.b - b(c.b)) <= tolerance;
}

/// Share of the pixels of the middle half of the image that are near `c`.
float share_near(const Sprite& img, Color c) {
  int hits = 0, all = 0;
  for (int y = kSize / 4; y < kSize * 3 / 4; ++y)
    for (int x = kSize / 4; x < kSize * 3 / 4; ++x, ++all) hits += near(at(img, x, y), c, 8);
  return static_cast<float>(hits) / static_cast<float>(all);
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

}  // namespace

TEST(GlRenderBackend, PatternsLayTheirSecondColourOverPartOfTheSurface) {
  struct Case {
    Pattern pattern;
    float min_share, max_share;  // of the pattern colour over the middle of the face
  };
  const Case cases[] = {
      {Pattern::NONE, 0, 0},          {Pattern::STRIPES, 0.3f, 0.7f}, {Pattern::SPOTS, 0.1f, 0.6f},
      {Pattern::CHECKER, 0.3f, 0.7f}, {Pattern::HALVES, 0.4f, 0.6f},
  };
  for (const Case& c : cases) {
    GlWorld g;
    MeshRenderer& box = g.mesh(PrimitiveType::BOX, {0, 0, 0}, {4, 4, 1}, kRed);
    box.material.pattern = c.pattern;
    box.material.pattern_color = kBlue;
    box.material.pattern_scale = 4;
    const Sprite img = g.shot();
    const float blue = share_near(img, kBlue), red = share_near(img, kRed);
    EXPECT_GE(blue, c.min_share) << static_cast<int>(c.pattern);
    EXPECT_LE(blue, c.max_share) << static_cast<int>(c.pattern);
    EXPECT_GT(red + blue, 0.9f) << "only the two colours show";
  }
}

TEST(GlRenderBackend, FlatFacesLitOncePerFaceShadeAsThePerPixelLightDoes) {
  // Boxes and planes without a pattern are lit once per face; with a pattern (here one of no
  // colour at all) they are lit per pixel. Both must show the same picture.
  struct Case {
    const char* name;
    PrimitiveType mesh;
    Vec3 euler, scale;
    bool unlit;
    float alpha;
  };
  const Case cases[] = {
      {"box face on", PrimitiveType::BOX, {0, 0, 0}, {2, 2, 2}, false, 1},
      {"box turned", PrimitiveType::BOX, {25, 40, 0}, {1.5f, 1.5f, 1.5f}, false, 1},
      {"box squashed and turned", PrimitiveType::BOX, {30, -35, 10}, {2.5f, 0.5f, 1.2f}, false, 1},
      {"mirrored box", PrimitiveType::BOX, {20, 30, 0}, {-1.5f, 1.5f, 1.5f}, false, 1},
      {"plane tilted", PrimitiveType::PLANE, {-60, 20, 0}, {0.25f, 1, 0.25f}, false, 1},
      {"unlit box", PrimitiveType::BOX, {25, 40, 0}, {1.5f, 1.5f, 1.5f}, true, 1},
      {"see-through box", PrimitiveType::BOX, {25, 40, 0}, {1.5f, 1.5f, 1.5f}, false, 0.5f},
  };
  const Color base{0.9f, 0.6f, 0.3f, 1};
  for (const Case& c : cases) {
    auto draw = [&](bool per_pixel) {
      GlWorld g;
      g.renderer.ambient_color = {0.3f, 0.3f, 0.35f, 1};
      GameObject& sun = g.w.make("Sun");
      sun.transform().set_rotation(euler(50, -30, 0));
      sun.add_component<Light>().intensity = 0.9f;
      MeshRenderer& m = g.mesh(c.mesh, {0, 0, 0}, c.scale, {base.r, base.g, base.b, c.alpha});
      m.transform().set_local_euler_angles(c.euler);
      m.material.unlit = c.unlit;
      if (per_pixel) {
        m.material.pattern = Pattern::STRIPES;
        m.material.pattern_color = {0, 0, 1, 0};
      }
      return g.shot();
    };
    const Sprite per_face = draw(false), per_pixel = draw(true);
    int differing = 0, worst = 0, shaded = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const Rgb a = at(per_face, x, y), b = at(per_pixel, x, y);
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        differing += d > 0;
        worst = std::max(worst, d);
        shaded += !near(a, Color::white(), 0) && !near(a, base, 1);
      }
    EXPECT_LE(worst, 1) << c.name << ": " << differing << " pixels differ";
    if (c.unlit)
      EXPECT_EQ(shaded, 0) << c.name << ": shows its own colour";
    else
      EXPECT_GT(shaded, kSize * kSize / 20) << c.name << ": lit";
  }
}

TEST(GlRenderBackend, ABlobFadesFromItsCentreToNothing) {
  GlWorld g;
  MeshRenderer& blob = g.mesh(PrimitiveType::SPHERE, {0, 0, 0}, {3, 0.02f, 3}, Color::black());
  blob.transform().set_local_euler_angles({-90, 0, 0});  // its x-z plane faces the camera
  blob.material.pattern = Pattern::BLOB;
  const Sprite img = g.shot();
  // Its radius on screen: 1.5 units at 3 units from a camera that sees 60 degrees.
  const float radius = 1.5f / (2 * 3 * std::tan(glm::radians(30.0f))) * kSize;
  auto out = [&](float k) { return at(img, kSize / 2 + static_cast<int>(radius * k), kSize / 2); };
  EXPECT_LT(out(0).r, 10) << "dark in the middle";
  // Halfway out it is lighter, and near the rim almost the background.
  EXPECT_GT(out(0.5f).r, out(0).r + 30);
  EXPECT_LT(out(0.5f).r, 150);
  EXPECT_GT(out(0.95f).r, 230);
}

TEST(GlRenderBackend, MeshesOutOfViewAreSkippedAndSmallOnesDrawnCoarser) {
  // One red sphere in front of a camera at z = -3 that sees 60 degrees over 128 pixels.
  auto triangles = [](const Mesh& m) { return static_cast<long>(m.indices.size() / 3); };
  const long full = triangles(Mesh::primitive(PrimitiveType::SPHERE));
  const long coarsest = triangles(Mesh::primitive(PrimitiveType::SPHERE, kDetailLevels - 1));
  struct Case {
    const char* what;
    Vec3 position;
    float scale;
    long triangles;
    bool shows;  // some of it is on screen
  };
  const Case cases[] = {
      {"filling the view", {0, 0, 0}, 4, full, true},
      {"far off", {0, 0, 60}, 1, coarsest, true},
      {"behind the camera", {0, 0, -6}, 1, 0, false},
      {"beside the view", {8, 0, 0}, 1, 0, false},
      {"above the view", {0, 8, 0}, 1, 0, false},
      {"beyond the far plane", {0, 0, 2000}, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlWorld g;
    g.mesh(PrimitiveType::SPHERE, c.position, Vec3(c.scale), kRed);
    const Sprite img = g.shot();
    EXPECT_EQ(g.gl->last_stats().triangles, c.triangles);
    EXPECT_EQ(near(at(img, kSize / 2, kSize / 2), kRed), c.shows);
  }

  // Two spheres the same size on screen, one beside the eye and one far off: the far one may
  // err by more, and is drawn coarser; the near one as finely as ever.
  {
    auto drawn = [&](float distance) {
      GlWorld g;
      // 15 pixels per unit of the mesh: 110.9 pixels per unit at a distance of 1.
      g.mesh(PrimitiveType::SPHERE, {0, 0, distance - 3}, Vec3(15 * distance / 110.9f), kRed);
      const Sprite img = g.shot();
      EXPECT_TRUE(near(at(img, kSize / 2, kSize / 2), kRed)) << distance;
      return g.gl->last_stats().triangles;
    };
    const long beside = drawn(9), far_off = drawn(30);
    EXPECT_GT(far_off, 0);
    EXPECT_LT(far_off, beside);
    EXPECT_EQ(beside, triangles(Mesh::primitive(PrimitiveType::SPHERE, 2)))
        << "within 0.4 pixel of the full outline";
  }

  // A sphere whose centre is just out of view still shows the part of it that is in view.
  for (float side : {-1.0f, 1.0f}) {
    GlWorld g;
    const float edge = 3 * std::tan(glm::radians(30.0f));  // half the view's width at z = 0
    g.mesh(PrimitiveType::SPHERE, {side * (edge + 0.3f), 0, 0}, Vec3(1), kRed);
    const Sprite img = g.shot();
    int red = 0;
    for (int x : {0, kSize - 1}) red += near(at(img, x, kSize / 2), kRed) ? 1 : 0;
    EXPECT_EQ(red, 1) << "side " << side;
  }
}

TEST(GlRenderBackend, ARenderScaleDrawsThe3DViewSmallerAndStretchedWhileTheUiStaysSharp) {
  struct Case {
    float scale;
    bool soft_edge;  // the mesh's edge, stretched, shows colours between its two sides
  };
  const Case cases[] = {{1, false}, {0.5f, true}, {0.3f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    GlWorld g;
    g.renderer.render_scale = c.scale;
    g.gl->set_stretch_in_software(true);  // this machine's driver may be a software one
    // A red box over one half of the view (its edge down the middle), a blue line one pixel
    // wide in the UI a quarter of the way across.
    g.mesh(PrimitiveType::BOX, {-5, 0, 6}, Vec3(10), kRed);
    Canvas& canvas = Canvas::create(g.w.scene, "Canvas");
    canvas.set_scale_mode(Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
    ui_box(g.w.scene, "Line", {32, 0, 1, 128}, canvas.transform())
        .game_object()
        .add_component<Image>()
        .sprite = SpriteFactory::solid(1, 1, kBlue, "line");
    const Sprite img = g.shot();
    const int y = kSize / 2;
    EXPECT_NE(near(at(img, 8, y), kRed), near(at(img, kSize - 8, y), kRed)) << "one half red";
    EXPECT_TRUE(near(at(img, 8, y), kRed) || near(at(img, 8, y), Color::white()));
    EXPECT_TRUE(near(at(img, 32, y), kBlue));
    for (int x : {31, 33}) EXPECT_FALSE(near(at(img, x, y), kBlue, 60)) << x;
    int between = 0;
    for (int x = kSize / 2 - 6; x < kSize / 2 + 6; ++x)
      between += near(at(img, x, y), kRed, 8) || near(at(img, x, y), Color::white(), 8) ? 0 : 1;
    EXPECT_EQ(between > 0, c.soft_edge) << between << " pixels between red and white";
  }
}

TEST(GlRenderBackend, SoftwareRenderersAreToldByTheirNameOrByTheWindow) {
  struct Case {
    const char* renderer;
    bool accelerated;  // what the window says
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true, true},
      {"LLVMPIPE", true, true},
      {"softpipe", true, true},
      {"swrast", true, true},
      {"Software Rasterizer", true, true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader "
       "driver)",
       true, true},
      {"Microsoft Basic Render Driver", true, true},
      {"GDI Generic", true, true},
      {"Apple Software Renderer", true, true},
      // GPUs, one of them with LLVM in its name (Mesa's shader compiler, not its rasteriser).
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true, false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true, false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", true, false},
      {"Adreno (TM) 650", true, false},
      {"Mali-G78", true, false},
      {"Apple M1", true, false},
      {"WebKit WebGL", true, false},
      {"", true, false},
      {"Adreno (TM) 650", false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(software_renderer(c.renderer, c.accelerated), c.software)
        << c.renderer << (c.accelerated ? "" : ", not accelerated");
}

TEST(GlRenderBackend, ASoftwareRendererDrawsARenderScaleAtFullResolutionAndSaysSoOnce) {
  LogCapture log;
  auto draw = [](float scale, float& drawn) {
    GlWorld g;
    g.renderer.render_scale = scale;
    g.mesh(PrimitiveType::SPHERE, {0, 0, 3}, Vec3(2), kRed);
    g.w.run_frames(1);
    const Sprite img = g.shot();
    drawn = g.gl->drawn_render_scale();
    return std::pair(img, g.gl->software());
  };
  float full = 0, scaled = 0;
  const auto [at_one, software] = draw(1, full);
  const auto [at_half, software_too] = draw(0.5f, scaled);
  EXPECT_EQ(software, software_too);
  EXPECT_EQ(full, 1);
  const auto said = std::count_if(log.lines().begin(), log.lines().end(), [](const auto& line) {
    return line.find("render scale 0.50 drawn at full resolution") != std::string::npos;
  });
  if (software) {
    EXPECT_EQ(scaled, 1) << "drawn at full resolution";
    EXPECT_EQ(at_half.rgba, at_one.rgba) << "the same picture as at a render scale of 1";
    EXPECT_EQ(said, 1) << "said once, over two frames";
  } else {
    EXPECT_EQ(scaled, 0.5f);
    EXPECT_EQ(said, 0);
  }
}

TEST(GlRenderBackend, ARaceOfMeshesAndAUiTakeAHandfulOfCalls) {
  GlWorld g;
  // ~300 boxes, some mirrored, some see-through; 16 drawn characters; a UI of many images
  // and labels.
  for (int i = 0; i < 300; ++i) {
    const float x = static_cast<float>(i % 20) - 10, y = static_cast<float>(i / 20) - 7;
    MeshRenderer& m =
        g.mesh(PrimitiveType::BOX, {x * 0.5f, y * 0.5f, 8}, {0.4f, i % 7 == 0 ? -0.4f : 0.4f, 0.4f},
               Color{0.2f, 0.6f, 0.3f, i % 50 == 0 ? 0.5f : 1.0f});
    m.material.unlit = false;
  }
  for (int i = 0; i < 16; ++i) {
    GameObject& c = g.w.make("Character", nullptr, {static_cast<float>(i % 8) - 4, 0, 4});
    c.add_component<game::CharacterVisual>().look = game::SkinLook::catalogue()[i];
  }
  Canvas& canvas = Canvas::create(g.w.scene, "Canvas");
  for (int i = 0; i < 30; ++i) {
    RectTransform& box =
        ui_box(g.w.scene, "Icon",
               {static_cast<float>(i % 10) * 12, static_cast<float>(i / 10) * 12, 10, 10},
               canvas.transform());
    box.game_object().add_component<Image>().sprite =
        SpriteFactory::circle(16 + i, Color{1, 0.5f, 0, 1}, "icon" + std::to_string(i));
  }
  for (int i = 0; i < 3; ++i) {
    RectTransform& box = ui_box(g.w.scene, "Label", {0, 60 + static_cast<float>(i) * 20, 128, 20},
                                canvas.transform());
    box.game_object().add_component<Text>().text = "Round " + std::to_string(i + 1);
  }
  g.shot();
  const RenderStats stats = g.gl->last_stats();
  EXPECT_GT(g.renderer.last_frame().meshes.size(), 450u);
  EXPECT_LE(stats.draw_calls, 16) << "meshes instanced, the UI from one atlas";
  EXPECT_GT(stats.triangles, 10000);
}

TEST(GlRenderBackend, AtlasSpritesAndLargeOnesShowTheirOwnPixels) {
  GlWorld g;
  g.camera.set_enabled(false);  // the UI alone
  Canvas& canvas = Canvas::create(g.w.scene, "Canvas");
  canvas.set_scale_mode(Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
  const Color colors[] = {kRed, kBlue, {0, 1, 0, 1}, {1, 1, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    RectTransform& box =
        ui_box(g.w.scene, "Tile", {static_cast<float>(i) * 32, 0, 32, 32}, canvas.transform());
    box.game_object().add_component<Image>().sprite =
        SpriteFactory::solid(8 + i, 8 + i, colors[i], "tile" + std::to_string(i));
  }
  // Too big for the atlas: a texture of its own, still drawn.
  RectTransform& big = ui_box(g.w.scene, "Big", {0, 64, 128, 64}, canvas.transform());
  big.game_object().add_component<Image>().sprite = SpriteFactory::solid(600, 300, kBlue, "big");
  const Sprite img = g.shot();
  for (int i = 0; i < 4; ++i)
    for (int dx : {2, 16, 29})  // edges included: no neighbour bleeds in
      EXPECT_TRUE(near(at(img, i * 32 + dx, 16), colors[i])) << "tile " << i << " at " << dx;
  EXPECT_TRUE(near(at(img, 64, 96), kBlue));
  EXPECT_EQ(g.gl->last_stats().draw_calls, 2) << "the atlas, then the big sprite";
}

TEST(GlRenderBackend, PlainQuadsLargeAndSmallShowTheirColoursInTheirOrder) {
  // A large plain quad (a half see-through backdrop over the whole view) is drawn from the white
  // texture; small ones from the atlas page's white corner beside the glyphs, or in the large
  // one's call when they follow it. Each shows its colour over what was drawn before it.
  GlWorld g;
  g.camera.set_enabled(false);  // the UI alone, on black
  Canvas& canvas = Canvas::create(g.w.scene, "Canvas");
  canvas.set_scale_mode(Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
  auto label = [&](float y) {
    Text& t = ui_box(g.w.scene, "Label", {0, y, 128, 30}, canvas.transform())
                  .game_object()
                  .add_component<Text>();
    t.text = "Ab";
    t.font_size = 20;
    t.color = kBlue;
  };
  auto plain = [&](const char* name, Rect r, Color c) {
    ui_box(g.w.scene, name, r, canvas.transform()).game_object().add_component<Image>().color = c;
  };
  const Color green{0, 1, 0, 1}, yellow{1, 1, 0, 1};
  label(90);
  plain("UnderTheBackdrop", {10, 10, 20, 20}, kRed);
  plain("Backdrop", {-100, -100, 400, 400}, Color{0, 0, 1, 0.5f});
  plain("AfterTheBackdrop", {40, 10, 20, 20}, green);
  label(60);
  plain("AfterALabel", {70, 10, 20, 20}, yellow);
  const Sprite img = g.shot();
  EXPECT_TRUE(near(at(img, 100, 50), Color{0, 0, 0.5f, 1})) << "the backdrop over black";
  EXPECT_TRUE(near(at(img, 20, 20), Color{0.5f, 0, 0.5f, 1})) << "the backdrop over red";
  EXPECT_TRUE(near(at(img, 50, 20), green));
  EXPECT_TRUE(near(at(img, 80, 20), yellow));
  EXPECT_LE(g.gl->last_stats().draw_calls, 3) << "the page, the white texture, the page";
}

TEST(GlRenderBackend, AnAtlasThatGrowsKeepsWhatItHeldAndPlacesTheNewImages) {
  GlWorld g;
  g.camera.set_enabled(false);  // the UI alone
  Canvas& canvas = Canvas::create(g.w.scene, "Canvas");
  canvas.set_scale_mode(Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
  RectTransform& label = ui_box(g.w.scene, "Label", {0, 64, 128, 64}, canvas.transform());
  Text& text = label.game_object().add_component<Text>();
  text.text = "Grow";
  text.font_size = 40;
  text.color = kBlue;
  RectTransform& tile = ui_box(g.w.scene, "Tile", {0, 32, 32, 32}, canvas.transform());
  tile.game_object().add_component<Image>().sprite = SpriteFactory::solid(8, 8, kRed, "tile");
  const Sprite before = g.shot();

  // Images that take far more rows than the first frame needed, placed beside the screen; the
  // last one is on show.
  for (int i = 0; i < 18; ++i) {
    RectTransform& box = ui_box(g.w.scene, "Big", {200, 0, 32, 32}, canvas.transform());
    box.game_object().add_component<Image>().sprite =
        SpriteFactory::solid(300, 300, Color{0, 1, 0, 1}, "big" + std::to_string(i));
  }
  RectTransform& last = ui_box(g.w.scene, "Last", {64, 0, 32, 32}, canvas.transform());
  last.game_object().add_component<Image>().sprite =
      SpriteFactory::solid(300, 300, Color{1, 1, 0, 1}, "last");
  const Sprite after = g.shot();

  int changed = 0, inked = 0;
  for (int y = 32; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Rgb a = at(before, x, y), b = at(after, x, y);
      changed += a.r != b.r || a.g != b.g || a.b != b.b;
      inked += y >= 64 && b.b > 128;
    }
  EXPECT_EQ(changed, 0) << "the label and the tile, placed before the atlas grew, draw the same";
  EXPECT_GT(inked, 50) << "the label shows";
  EXPECT_TRUE(near(at(after, 16, 48), kRed)) << "the tile shows";
  EXPECT_TRUE(near(at(after, 80, 16), Color{1, 1, 0, 1})) << "an image placed after growing";
}

namespace {

/// The inode of each file in `dir`: a file written again (a new file renamed over the old) gets
/// a new one.
std::map<std::string, ino_t> inodes_in(const std::filesystem::path& dir) {
  std::map<std::string, ino_t> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    struct stat st {};
    if (stat(e.path().c_str(), &st) == 0) out[e.path().filename().string()] = st.st_ino;
  }
  return out;
}

/// A program file the cache accepts (its header names the same key) holding bytes no driver
/// takes: what a driver sees after an update that changed its binary format without its name.
std::string refused_by_the_driver(const std::string& stored) {
  const std::string junk = "not a program binary of any driver";
  std::uint64_t check = 14695981039346656037ull;  // FNV-1a, as the cache checks its bytes
  for (unsigned char c : junk) {
    check ^= c;
    check *= 1099511628211ull;
  }
  std::string file = stored.substr(0, 20);  // magic, key check, format
  for (int i = 0; i < 4; ++i) file += static_cast<char>(junk.size() >> (8 * i));
  for (int i = 0; i < 8; ++i) file += static_cast<char>(check >> (8 * i));
  return file + junk;
}

}  // namespace

TEST(GlRenderBackend, AStartFromTheCacheDrawsItsFirstFrameOfFlatFacesAsItsNextOnes) {
  // The first frame lights flat faces per pixel, the next ones per face (a software driver's
  // first draw with a program is dear): with the programs compiled or taken from the cache, the
  // two frames show the same picture.
  TempDir dir;
  const std::filesystem::path programs = dir / "programs";
  struct Case {
    const char* name;
    PrimitiveType mesh;
    Vec3 euler, scale;
  };
  const Case cases[] = {
      {"box face on", PrimitiveType::BOX, {0, 0, 0}, {2, 2, 2}},
      {"box turned", PrimitiveType::BOX, {25, 40, 0}, {1.5f, 1.5f, 1.5f}},
      {"box squashed and turned", PrimitiveType::BOX, {30, -35, 10}, {2.5f, 0.5f, 1.2f}},
      {"mirrored box", PrimitiveType::BOX, {20, 30, 0}, {-1.5f, 1.5f, 1.5f}},
      {"plane tilted", PrimitiveType::PLANE, {-60, 20, 0}, {0.25f, 1, 0.25f}},
  };
  for (const Case& c : cases) {
    for (const char* start : {"compiled", "from the cache"}) {
      GlWorld g(programs);
      g.renderer.ambient_color = {0.3f, 0.3f, 0.35f, 1};
      GameObject& sun = g.w.make("Sun");
      sun.transform().set_rotation(euler(50, -30, 0));
      sun.add_component<Light>().intensity = 0.9f;
      MeshRenderer& m = g.mesh(c.mesh, {0, 0, 0}, c.scale, {0.9f, 0.6f, 0.3f, 1});
      m.transform().set_local_euler_angles(c.euler);
      m.material.unlit = false;
      const Sprite first = g.shot(), second = g.shot();
      EXPECT_EQ(first.rgba, second.rgba) << c.name << ", " << start;
    }
  }
}

TEST(GlRenderBackend, ProgramsKeptForTheNextStartDrawTheSameAndDamagedOnesAreBuiltAgain) {
  TempDir dir;
  const std::filesystem::path programs = dir / "programs";
  // Every program drawn with: plain and patterned meshes, particles, the UI (the patterned and
  // the particles' wait for their first draw when the cache holds them).
  auto draw = [&] {
    GlWorld g(programs);
    g.mesh(PrimitiveType::SPHERE, {0.8f, 0, 0}, {1.5f, 1.5f, 1.5f}, kRed).material.unlit = false;
    MeshRenderer& striped = g.mesh(PrimitiveType::BOX, {-0.8f, 0, 0}, {1, 1, 1}, kRed);
    striped.material.pattern = Pattern::STRIPES;
    striped.material.pattern_color = kBlue;
    striped.material.pattern_scale = 4;
    ParticleEffect& sparks =
        g.w.make("Sparks", nullptr, {0, -0.8f, 0}).add_component<ParticleEffect>();
    sparks.looping = true;
    sparks.start_speed = 0;
    sparks.gravity = 0;
    sparks.start_size = 0.4f;
    sparks.play();
    Canvas& canvas = Canvas::create(g.w.scene, "Canvas");
    canvas.set_scale_mode(Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
    Text& text = ui_box(g.w.scene, "Label", {0, 0, 128, 40}, canvas.transform())
                     .game_object()
                     .add_component<Text>();
    text.text = "Cached";
    text.font_size = 30;
    text.color = kBlue;
    return g.shot();
  };
  const Sprite compiled = draw();
  const auto stored = inodes_in(programs);
  ASSERT_EQ(stored.size(), 5u) << "three mesh programs, the particles' and the UI's";

  const Sprite cached = draw();
  EXPECT_EQ(cached.rgba, compiled.rgba) << "programs taken from the cache draw the same";
  EXPECT_EQ(inodes_in(programs), stored) << "taken from the cache, so none was built and stored";

  for (const auto& [name, inode] : stored) write_file(programs / name, "damaged");
  const Sprite rebuilt = draw();
  EXPECT_EQ(rebuilt.rgba, compiled.rgba) << "damaged files are compiled again";
  for (const auto& [name, inode] : inodes_in(programs))
    EXPECT_EQ(read_file(programs / name).substr(0, 8), "RRPROG01") << name << " stored again";

  const auto good = inodes_in(programs);
  for (const auto& [name, inode] : good)
    write_file(programs / name, refused_by_the_driver(read_file(programs / name)));
  const Sprite refused = draw();
  EXPECT_EQ(refused.rgba, compiled.rgba) << "binaries the driver refuses are compiled again";
  for (const auto& [name, inode] : inodes_in(programs))
    EXPECT_NE(good.at(name), inode) << name << " stored again";
}

TEST(SdlWindow, FocusFollowsTheSystemsFocusEvents) {
  GlWorld g;
  EXPECT_TRUE(g.win.has_focus()) << "a window that never heard of focus has it";
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  g.win.handle_event(e, g.w.scene);
  EXPECT_FALSE(g.win.has_focus());
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  g.win.handle_event(e, g.w.scene);
  EXPECT_TRUE(g.win.has_focus());
}

TEST(SdlWindow, RoutedInputComesBackThroughTheEventQueueAsThePlatformsOwn) {
  GlWorld g;
  Input& in = g.w.scene.service<Input>();
  g.win.route_input(g.w.scene);
  in.press({10.25f, 100.5f}, 12);
  in.move({40, 90}, 12);
  in.release({40, 90}, 12);
  in.press_key(Key::SPACE);
  in.release_key(Key::ESCAPE);  // never pressed here: the window drops it
  in.press_key(Key::W);
  EXPECT_EQ(in.queued_count(), 0u) << "sent to SDL, not queued";
  ASSERT_TRUE(g.win.pump_events(g.w.scene));
  g.w.run_frames(1);
  const auto& events = in.frame_events();
  ASSERT_EQ(events.size(), 5u);
  const InputEventType want[] = {InputEventType::POINTER_DOWN, InputEventType::POINTER_MOVE,
                                 InputEventType::POINTER_UP, InputEventType::KEY_DOWN,
                                 InputEventType::KEY_DOWN};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(events[i].type, want[i]) << i;
  EXPECT_NEAR(events[0].position.x, 10.25f, 1e-3f);
  EXPECT_NEAR(events[0].position.y, 100.5f, 1e-3f);
  EXPECT_NEAR(events[1].position.x, 40, 1e-3f);
  EXPECT_EQ(events[0].pointer_id, events[2].pointer_id) << "one finger throughout";
  EXPECT_EQ(events[3].key, Key::SPACE);
  EXPECT_EQ(events[4].key, Key::W);
  g.w.scene.service<Input>().set_router(nullptr);
  in.press_key(Key::A);
  EXPECT_EQ(in.queued_count(), 1u) << "straight into the queue again";
}

TEST(SdlWindow, APadsLeftStickIsAnAnalogDirectionWithADeadZone) {
  GlWorld g;
  Input& in = g.w.scene.service<Input>();
  auto axis = [&](SDL_JoystickID pad, Uint8 which, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = which;
    e.caxis.value = value;
    g.win.handle_event(e, g.w.scene);
  };
  struct Case {
    Sint16 x, y;  // SDL's values: y down
    Vec2 want;    // x right, y up
  };
  const float d = std::sqrt(0.5f);
  const Case cases[] = {{0, 0, {0, 0}},          {5000, -5000, {0, 0}},  // resting in the dead zone
                        {16384, 0, {0.5f, 0}},   {0, -32767, {0, 1}},
                        {32767, 32767, {d, -d}}, {-32768, 0, {-1, 0}}};
  for (const Case& c : cases) {
    axis(3, SDL_CONTROLLER_AXIS_LEFTX, c.x);
    axis(3, SDL_CONTROLLER_AXIS_LEFTY, c.y);
    EXPECT_NEAR(in.analog_stick().x, c.want.x, 0.01f) << c.x << ", " << c.y;
    EXPECT_NEAR(in.analog_stick().y, c.want.y, 0.01f) << c.x << ", " << c.y;
  }
  // Losing the focus lets go of the stick too.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  g.win.handle_event(e, g.w.scene);
  EXPECT_EQ(in.analog_stick(), Vec2(0, 0));
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  g.win.handle_event(e, g.w.scene);
}
