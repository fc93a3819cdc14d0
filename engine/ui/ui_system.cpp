/*
 * Keeps a scene's canvases and size fitters, and turns the object hierarchy into hit tests and a
 * draw list. Both come from the same depth-first walk, which carries group, clip and sort state
 * downwards, so pointer hits agree with drawing order. Rectangles are read as they stand during a
 * walk, so `layout` has to run first when something has moved; `render` and `build_draw_list` do
 * that themselves. Scratch buffers are shared between calls, and depth counters tell a nested call
 * to use its own.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
// Rectangles that do not meet give a size of zero, never a negative one: spans 0 to 10 and 20 to
// 30 give x0 = 20, x1 = 10 and width 0.
Rect intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x_max(), b.x_max()), y1 = std::min(a.y_max(), b.y_max());
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

/// Appends the sibling indices from the scene root down to `t`, to order canvases by hierarchy.
void append_hierarchy_key(const Transform& t, std::vector<int>& keys) {
  // `keys` already holds other canvases' keys, so only the part added here is reversed. The climb
  // from child 0 of root 2 pushes 0, 2, which becomes 2, 0.
  const std::size_t first = keys.size();
  for (const Transform* p = &t; p; p = p->parent()) keys.push_back(p->sibling_index());
  std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.end());
}

/// Lets a walk know whether it is nested in another one (which owns the shared buffers).
class WalkGuard {
 public:
  explicit WalkGuard(int& depth) : depth_(depth) { ++depth_; }
  ~WalkGuard() { --depth_; }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;
  // The guard's own entry counts as 1, so only a depth above that means another walk is under way.
  bool nested() const { return depth_ > 1; }

 private:
  int& depth_;
};
}  // namespace

UISystem::UISystem(Scene& scene) : SceneService(scene) {
  scene.service<Screen>().add_change_listener(token_, [this] { layout(); });
}

// Adding a canvas that is already listed changes nothing.
void UISystem::add_canvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
    canvases_.emplace_back(canvas);
}

void UISystem::remove_canvas(Canvas& canvas) {
  // Empty references are swept out on the same pass.
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

void UISystem::add_fitter(ContentSizeFitter& fitter) {
  if (std::find(fitters_.begin(), fitters_.end(), &fitter) == fitters_.end())
    fitters_.emplace_back(fitter);
}

void UISystem::remove_fitter(ContentSizeFitter& fitter) {
  std::erase_if(fitters_,
                [&](const Ref<ContentSizeFitter>& f) { return !f || f.get() == &fitter; });
}

// All keys lie end to end in one vector. Each entry refers to its slice by index, not by pointer,
// because the vector may move as it grows.
void UISystem::sort_canvases(std::vector<CanvasOrder>& out, std::vector<int>& keys) const {
  out.clear();
  keys.clear();
  for (const Ref<Canvas>& c : canvases_)
    if (c && c->is_active_and_enabled() && c->is_root()) {
      const std::size_t first = keys.size();
      append_hierarchy_key(c->transform(), keys);
      out.push_back({c.get(), first, keys.size() - first});
    }
  const auto before = [&keys](const CanvasOrder& a, const CanvasOrder& b) {
    if (a.canvas->sort_order != b.canvas->sort_order)
      return a.canvas->sort_order < b.canvas->sort_order;
    // The first differing sibling index decides, so {0, 2} comes before {1}; when one key is the
    // start of the other, the shorter goes first.
    return std::lexicographical_compare(
        keys.begin() + static_cast<std::ptrdiff_t>(a.key_first),
        keys.begin() + static_cast<std::ptrdiff_t>(a.key_first + a.key_size),
        keys.begin() + static_cast<std::ptrdiff_t>(b.key_first),
        keys.begin() + static_cast<std::ptrdiff_t>(b.key_first + b.key_size));
  };
  // An insertion sort: stable like the order it replaces, and it needs no buffer (a scene has a
  // handful of canvases).
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

// Sorts into local buffers, which lets it be called in the middle of a walk.
std::vector<Canvas*> UISystem::canvases() const {
  std::vector<CanvasOrder> order;
  std::vector<int> keys;
  sort_canvases(order, keys);
  std::vector<Canvas*> out;
  out.reserve(order.size());
  for (const CanvasOrder& o : order) out.push_back(o.canvas);
  return out;
}

template <typename Fn>
void UISystem::for_each_canvas(Fn&& fn) const {
  const WalkGuard guard(canvas_walks_);
  // Sorting into `order_` here would overwrite the list that the outer walk is still stepping
  // through.
  if (guard.nested()) {
    for (Canvas* c : canvases()) fn(*c);
    return;
  }
  sort_canvases(order_, order_keys_);
  for (std::size_t i = 0; i < order_.size(); ++i) fn(*order_[i].canvas);
}

void UISystem::layout() {
  for_each_canvas([](Canvas& c) { c.sync(); });
  const WalkGuard guard(layouts_);
  // Fitters may enable or disable others while they apply: go through the list as it was.
  std::vector<Ref<ContentSizeFitter>> own;
  // A nested pass takes its own copy, since refilling the scratch list would disturb the outer
  // loop.
  std::vector<Ref<ContentSizeFitter>>& fitters = guard.nested() ? own : fitters_scratch_;
  fitters.assign(fitters_.begin(), fitters_.end());
  // The enabled test is made at each fitter's turn, so one switched off by an earlier fitter is
  // skipped.
  for (const Ref<ContentSizeFitter>& f : fitters)
    if (f && f->is_active_and_enabled()) f->apply();
}

// `state` is passed by value: what an object changes reaches its own graphics and its descendants,
// but not its siblings.
template <typename Fn>
void UISystem::visit(const GameObject& go, WalkState state, Fn& fn) const {
  if (!go.active_self()) return;
  // A disabled nested canvas hides its whole subtree. An enabled one is walked as part of the
  // outer canvas and keeps that canvas's sort order.
  if (const Canvas* nested = go.get_component<Canvas>(); nested && !nested->enabled()) return;
  // Groups on one object combine; a group that ignores its parents starts afresh from itself.
  bool ignore_parents = false;
  // Found in a pass of its own so that component order does not matter; resetting while combining
  // would lose the groups already multiplied in.
  go.for_each_component<CanvasGroup>([&](const CanvasGroup& g) {
    ignore_parents = ignore_parents || (g.enabled() && g.ignore_parent_groups);
  });
  if (ignore_parents) state.group = {};
  go.for_each_component<CanvasGroup>([&](const CanvasGroup& g) {
    if (!g.enabled()) return;
    // Alphas multiply, so 0.5 inside 0.5 gives 0.25, while a flag once false stays false further
    // down unless a group ignores its parents.
    state.group.alpha *= g.alpha;
    state.group.interactable = state.group.interactable && g.interactable;
    state.group.blocks_raycasts = state.group.blocks_raycasts && g.blocks_raycasts;
  });
  if (const RectMask* mask = go.get_component<RectMask>(); mask && mask->enabled())
    if (const RectTransform* rt = go.get_component<RectTransform>()) {
      // The first mask is taken as it is, because `clip` means nothing until `clipped` is set;
      // inner masks can only shrink it. This runs before the graphics below, so a mask clips those
      // on its own object too.
      state.clip = state.clipped ? intersect(state.clip, rt->screen_rect()) : rt->screen_rect();
      state.clipped = true;
    }
  go.for_each_component<Graphic>([&](const Graphic& g) {
    if (g.enabled()) fn(Visit{&g, state.group, state.clipped, state.clip, state.sort_order});
  });
  for (const Transform* child : go.transform().children()) visit(child->game_object(), state, fn);
}

template <typename Fn>
void UISystem::walk(Fn&& fn) const {
  for_each_canvas([&](const Canvas& c) {
    WalkState s;
    s.sort_order = c.sort_order;
    visit(c.game_object(), s, fn);
  });
}

template <typename Fn>
void UISystem::walk_targets(Vec2 screen, Fn&& fn) const {
  walk([&](const Visit& v) {
    // A graphic that fails here lets the point through to whatever lies beneath. Alpha and
    // `interactable` are not tested, so a transparent graphic or an inactive control can still be
    // hit.
    if (!v.graphic->raycast_target || !v.group.blocks_raycasts) return;
    if (v.clipped && !v.clip.contains(screen)) return;
    const RectTransform* rt = v.graphic->game_object().get_component<RectTransform>();
    if (!rt || !rt->contains_screen_point(screen)) return;
    fn(&v.graphic->game_object());
  });
}

std::vector<GameObject*> UISystem::raycast_all(Vec2 screen) const {
  std::vector<GameObject*> hits;
  raycast_all(screen, hits);
  return hits;
}

void UISystem::raycast_all(Vec2 screen, std::vector<GameObject*>& hits) const {
  hits.clear();
  walk_targets(screen, [&](GameObject* go) {
    // Graphics on one object are visited in a row, so comparing with the last hit is enough to
    // list the object once.
    if (hits.empty() || hits.back() != go) hits.push_back(go);
  });
  std::reverse(hits.begin(), hits.end());
}

GameObject* UISystem::raycast(Vec2 screen) const {
  // The walk goes bottom to top: the last target it meets is the top-most. No list needed, so a
  // pointer's move allocates nothing.
  GameObject* top = nullptr;
  walk_targets(screen, [&](GameObject* go) { top = go; });
  return top;
}

const std::vector<DrawItem>& UISystem::draw_list() const {
  if (!draw_list_wanted_) {
    // Asked for the first time: build it now, and in every render step from here on.
    auto& self = const_cast<UISystem&>(*this);  // services are never const objects
    self.draw_list_wanted_ = true;
    // This first build uses the rectangles as they stand; unlike `build_draw_list`, it does not
    // lay out.
    self.fill_draw_list();
  }
  return draw_list_;
}

const std::vector<DrawItem>& UISystem::build_draw_list() {
  layout();
  fill_draw_list();
  draw_list_wanted_ = true;
  return draw_list_;
}

// Overwrites the items in place from the front. `count` is both the next slot and the drawing
// position of the item.
void UISystem::fill_draw_list() {
  std::size_t count = 0;
  walk([&](const Visit& v) {
    const Graphic& g = *v.graphic;
    const RectTransform* rt = g.game_object().get_component<RectTransform>();
    if (!rt) return;
    const Color c = g.color, t = g.tint();
    // Graphic colour and tint multiply per channel, and the group adds its alpha: a tint alpha of
    // 0.5 under a group alpha of 0.5 leaves a quarter.
    const Color color{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * v.group.alpha};
    if (color.a <= 0) return;
    const Rect rect = rt->screen_rect();
    // Only graphics wholly outside the clip are dropped; a partly visible one keeps its full
    // rectangle and carries the clip with it.
    if (v.clipped && (intersect(rect, v.clip).width <= 0 || intersect(rect, v.clip).height <= 0))
      return;
    const auto* image = dynamic_cast<const Image*>(&g);
    const auto* text = image ? nullptr : dynamic_cast<const Text*>(&g);
    if (!image && (!text || text->text.empty()))
      return;  // nothing to draw, or a kind the
               // renderer does not know
    // Items are reused from frame to frame: a label keeps its string buffer.
    if (count == draw_list_.size()) draw_list_.emplace_back();
    DrawItem& item = draw_list_[count];
    // The string is moved out before the reset and put back after, which saves its capacity while
    // clearing everything else, such as the sprite of an image that used this slot before.
    std::string text_buffer = std::move(item.text);
    item = DrawItem{};
    item.text = std::move(text_buffer);
    item.text.clear();
    item.color = color;
    item.rect = rect;
    const auto corners = rt->world_corners();
    for (std::size_t i = 0; i < 4; ++i) item.corners[i] = Vec2(corners[i]);
    item.clipped = v.clipped;
    item.clip_rect = v.clip;
    item.canvas_sort_order = v.sort_order;
    item.object = g.game_object();
    if (image) {
      item.kind = DrawItem::Kind::IMAGE;
      item.sprite = image->sprite;
      item.image_type = image->type;
      item.preserve_aspect = image->preserve_aspect;
    } else {
      item.kind = DrawItem::Kind::TEXT;
      item.text.assign(text->text);
      // The same fallback as `Text::resolved_font`, so a label is drawn with the font it was
      // measured with.
      item.font = text->font ? text->font : Font::default_font();
      // Converts canvas units by the vertical scale. The absolute value keeps a flipped label's
      // size positive: 36 at a scale of -0.5 gives 18.
      item.font_size =
          static_cast<float>(text->font_size) * std::abs(g.transform().lossy_scale().y);
      item.alignment = text->alignment;
      item.line_spacing = text->line_spacing;
    }
    item.order = static_cast<int>(count);
    ++count;
  });
  // Cuts off items left over from a longer earlier list.
  draw_list_.resize(count);
}

void UISystem::render() {
  layout();
  if (draw_list_wanted_) fill_draw_list();
}

std::string UISystem::describe() const {
  std::string out;
  char buf[256];
  for (const DrawItem& d : draw_list()) {
    // The object may have been destroyed since the list was built.
    const std::string path = d.object ? d.object->transform().path() : std::string("(destroyed)");
    std::snprintf(
        buf, sizeof buf, "#%d %s %s rect=(%.1f, %.1f, %.1f x %.1f) color=(%.2f, %.2f, %.2f, %.2f)",
        d.order, path.c_str(), d.kind == DrawItem::Kind::IMAGE ? "image" : "text", d.rect.x,
        d.rect.y, d.rect.width, d.rect.height, d.color.r, d.color.g, d.color.b, d.color.a);
    out += buf;
    if (d.kind == DrawItem::Kind::IMAGE) {
      out += " sprite=" + (d.sprite ? d.sprite->name : std::string("none"));
    } else {
      std::snprintf(buf, sizeof buf, " size=%.1f", d.font_size);
      // Label text is joined as a string, not through `buf`, so its length is not limited by the
      // buffer.
      out += " text=\"" + d.text + "\"" + buf;
    }
    if (d.clipped) {
      std::snprintf(buf, sizeof buf, " clip=(%.1f, %.1f, %.1f x %.1f)", d.clip_rect.x,
                    d.clip_rect.y, d.clip_rect.width, d.clip_rect.height);
      out += buf;
    }
    out += '\n';
  }
  return out;
}

}  // namespace engine
