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
Rect intersect(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x_max(), b.x_max()), y1 = std::min(a.y_max(), b.y_max());
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

/// Sibling indices from the scene root down to `t`, to order canvases by hierarchy.
std::vector<int> hierarchy_key(const Transform& t) {
  std::vector<int> key;
  for (const Transform* p = &t; p; p = p->parent()) key.push_back(p->sibling_index());
  std::reverse(key.begin(), key.end());
  return key;
}
}  // namespace

UISystem::UISystem(Scene& scene) : SceneService(scene) {
  scene.service<Screen>().add_change_listener(token_, [this] { layout(); });
}

void UISystem::add_canvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
    canvases_.emplace_back(canvas);
}

void UISystem::remove_canvas(Canvas& canvas) {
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

std::vector<Canvas*> UISystem::canvases() const {
  std::vector<std::pair<Canvas*, std::vector<int>>> roots;
  for (const Ref<Canvas>& c : canvases_)
    if (c && c->is_active_and_enabled() && c->is_root())
      roots.emplace_back(c.get(), hierarchy_key(c->transform()));
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    if (a.first->sort_order != b.first->sort_order)
      return a.first->sort_order < b.first->sort_order;
    return a.second < b.second;
  });
  std::vector<Canvas*> out;
  for (auto& r : roots) out.push_back(r.first);
  return out;
}

void UISystem::layout() {
  for (Canvas* c : canvases()) c->sync();
  const auto fitters = fitters_;
  for (const Ref<ContentSizeFitter>& f : fitters)
    if (f && f->is_active_and_enabled()) f->apply();
}

template <typename Fn>
void UISystem::visit(const GameObject& go, WalkState state, Fn& fn) const {
  if (!go.active_self()) return;
  if (const Canvas* nested = go.get_component<Canvas>(); nested && !nested->enabled()) return;
  // Groups on one object combine; a group that ignores its parents starts afresh from itself.
  const auto groups = go.get_components<CanvasGroup>();
  bool ignore_parents = false;
  for (const CanvasGroup* g : groups)
    ignore_parents = ignore_parents || (g->enabled() && g->ignore_parent_groups);
  if (ignore_parents) state.group = {};
  for (const CanvasGroup* g : groups)
    if (g->enabled()) {
      state.group.alpha *= g->alpha;
      state.group.interactable = state.group.interactable && g->interactable;
      state.group.blocks_raycasts = state.group.blocks_raycasts && g->blocks_raycasts;
    }
  if (const RectMask* mask = go.get_component<RectMask>(); mask && mask->enabled())
    if (const RectTransform* rt = go.get_component<RectTransform>()) {
      state.clip = state.clipped ? intersect(state.clip, rt->screen_rect()) : rt->screen_rect();
      state.clipped = true;
    }
  for (const auto& c : go.components())
    if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->alive() && g->enabled())
      fn(Visit{g, state.group, state.clipped, state.clip, state.sort_order});
  for (const Transform* child : go.transform().children()) visit(child->game_object(), state, fn);
}

template <typename Fn>
void UISystem::walk(Fn&& fn) const {
  for (const Canvas* c : canvases()) {
    WalkState s;
    s.sort_order = c->sort_order;
    visit(c->game_object(), s, fn);
  }
}

std::vector<GameObject*> UISystem::raycast_all(Vec2 screen) const {
  std::vector<GameObject*> hits;
  walk([&](const Visit& v) {
    if (!v.graphic->raycast_target || !v.group.blocks_raycasts) return;
    if (v.clipped && !v.clip.contains(screen)) return;
    const RectTransform* rt = v.graphic->game_object().get_component<RectTransform>();
    if (!rt || !rt->contains_screen_point(screen)) return;
    GameObject* go = &v.graphic->game_object();
    if (hits.empty() || hits.back() != go) hits.push_back(go);
  });
  std::reverse(hits.begin(), hits.end());
  return hits;
}

GameObject* UISystem::raycast(Vec2 screen) const {
  const auto hits = raycast_all(screen);
  return hits.empty() ? nullptr : hits.front();
}

const std::vector<DrawItem>& UISystem::build_draw_list() {
  layout();
  draw_list_.clear();
  walk([&](const Visit& v) {
    const Graphic& g = *v.graphic;
    const RectTransform* rt = g.game_object().get_component<RectTransform>();
    if (!rt) return;
    DrawItem item;
    const Color c = g.color, t = g.tint();
    item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * v.group.alpha};
    if (item.color.a <= 0) return;
    item.rect = rt->screen_rect();
    if (v.clipped &&
        (intersect(item.rect, v.clip).width <= 0 || intersect(item.rect, v.clip).height <= 0))
      return;
    const auto corners = rt->world_corners();
    for (std::size_t i = 0; i < 4; ++i) item.corners[i] = Vec2(corners[i]);
    item.clipped = v.clipped;
    item.clip_rect = v.clip;
    item.canvas_sort_order = v.sort_order;
    item.object = g.game_object();
    if (const auto* image = dynamic_cast<const Image*>(&g)) {
      item.kind = DrawItem::Kind::IMAGE;
      item.sprite = image->sprite;
      item.image_type = image->type;
      item.preserve_aspect = image->preserve_aspect;
    } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
      if (text->text.empty()) return;
      item.kind = DrawItem::Kind::TEXT;
      item.text = text->text;
      item.font = text->font ? text->font : Font::default_font();
      item.font_size =
          static_cast<float>(text->font_size) * std::abs(g.transform().lossy_scale().y);
      item.alignment = text->alignment;
      item.line_spacing = text->line_spacing;
    } else {
      return;  // a graphic kind the renderer does not know
    }
    item.order = static_cast<int>(draw_list_.size());
    draw_list_.push_back(std::move(item));
  });
  return draw_list_;
}

void UISystem::render() {
  build_draw_list();
}

std::string UISystem::describe() const {
  std::string out;
  char buf[256];
  for (const DrawItem& d : draw_list_) {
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
