// BulletWorld's contacts: the trigger overlaps found in the narrowphase, the touching pairs
// gathered after a step, their materials, and the enter / stay / exit calls to behaviours.
#include "engine/physics/bullet_contacts.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_queries.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace engine::detail {

void BulletWorld::overlap_trigger(const btCollisionObject* o0, const btCollisionObject* o1) {
  // A trigger is always its own object with one convex shape; the other side may be a body
  // whose solids make a compound, whose children are tested (and reported) one by one.
  if (o1->getCollisionShape()->isCompound()) std::swap(o0, o1);
  const btCollisionShape* s1 = o1->getCollisionShape();
  if (!s1->isConvex()) return;
  const auto& convex1 = *static_cast<const btConvexShape*>(s1);
  const btCollisionShape* s0 = o0->getCollisionShape();
  auto test = [&](const btCollisionShape* shape, const btTransform& pose, int child) {
    if (!shape->isConvex() || !convex_overlap(*static_cast<const btConvexShape*>(shape), pose,
                                              convex1, o1->getWorldTransform()))
      return;
    ColliderEntry* a = collider_of(o0, child);
    ColliderEntry* b = collider_of(o1, -1);
    if (a && b && a != b) trigger_overlaps_.emplace_back(a, b);
  };
  if (s0->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(s0);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      test(compound->getChildShape(i), o0->getWorldTransform() * compound->getChildTransform(i), i);
  } else {
    test(s0, o0->getWorldTransform(), -1);
  }
}

void BulletWorld::collect_contacts() {
  touching_.clear();
  for (auto [a, b] : trigger_overlaps_) {
    ContactPair c;
    if (a->id > b->id) std::swap(a, b);
    c.a = a;
    c.b = b;
    c.trigger = true;
    touching_.push_back(c);
  }
  trigger_overlaps_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderEntry* a = collider_of(o0, p.m_index0);
      ColliderEntry* b = collider_of(o1, p.m_index1);
      if (!a || !b || a == b) continue;
      // Solids touch from the first step the solver holds a point between them (Bullet keeps
      // points a little before the surfaces meet, so an impact is reported with the velocity
      // it came in with); triggers need a real overlap.
      const bool trigger = a->trigger || b->trigger;
      if (trigger && p.getDistance() >= 0) continue;
      ContactPair c;
      c.point = to_vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      c.normal = to_vec(p.m_normalWorldOnB);  // from B towards A
      c.separation = p.getDistance();
      if (a->id > b->id) {
        std::swap(a, b);
        c.normal = -c.normal;
      }
      c.a = a;
      c.b = b;
      c.trigger = trigger;
      touching_.push_back(c);
    }
  }
  // One entry per pair, the deepest point kept; sorted by ids so reports come in a fixed order.
  std::sort(touching_.begin(), touching_.end(), [](const ContactPair& x, const ContactPair& y) {
    return std::tie(x.a->id, x.b->id, x.trigger, x.separation) <
           std::tie(y.a->id, y.b->id, y.trigger, y.separation);
  });
  touching_.erase(std::unique(touching_.begin(), touching_.end(),
                              [](const ContactPair& x, const ContactPair& y) {
                                return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
                              }),
                  touching_.end());
}

void BulletWorld::apply_materials(btManifoldPoint& point, const btCollisionObject* o0, int index0,
                                  const btCollisionObject* o1, int index1) {
  const ColliderEntry* a = collider_of(o0, index0);
  const ColliderEntry* b = collider_of(o1, index1);
  if (!a || !b) return;
  const PhysicMaterial& ma = a->collider->material();
  const PhysicMaterial& mb = b->collider->material();
  point.m_combinedFriction = combined_friction(ma, mb);
  point.m_combinedRestitution = combined_bounciness(ma, mb);
}

void BulletWorld::material_changed(Collider& c) {
  // Resting contacts keep their points for a long time; refresh the points already held so the
  // change acts from the next step, not from the next new point.
  ColliderEntry* e = c.entry_;
  if (!e || !e->placed) return;
  const btCollisionObject* mine = e->own ? e->own.get() : (e->body ? e->body->body.get() : nullptr);
  if (!mine) return;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getBody0() != mine && m->getBody1() != mine) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      btManifoldPoint& p = m->getContactPoint(k);
      apply_materials(p, m->getBody0(), p.m_index0, m->getBody1(), p.m_index1);
    }
  }
}

void BulletWorld::drop_pairs(const ColliderEntry& e) {
  std::erase_if(pairs_, [&](const ContactPair& p) { return p.a == &e || p.b == &e; });
}

namespace {

/// Calls `fn` on every active and enabled behaviour of `go` that handles contacts of `kind` while
/// `still` holds. Handlers may add components (those are told too) or end the contact (then the
/// rest are not told). The object's behaviours come from its lookup cache: a trigger's stay is
/// told every step, and testing each component's type each time cost more than the calls
/// themselves; an object none of whose behaviours handles the kind (a zone, a racer's part) is
/// not walked at all.
template <typename Still, typename Fn>
void tell_object(GameObject& go, std::uint8_t kind, Still&& still, Fn&& fn) {
  if (!(go.contact_kinds() & kind)) return;
  bool told = true;
  go.for_each_component<Behaviour>([&](Behaviour& b) {
    if (told && !still()) told = false;
    if (told && (b.contact_kinds() & kind) && b.alive() && b.is_active_and_enabled()) fn(b);
  });
}

/// Tells one side of a pair: the collider's own object and, if different, its body's object.
template <typename Fn>
void tell_side(ColliderEntry& self, ColliderEntry& other, std::uint8_t kind, Fn&& fn) {
  auto still = [&] { return self.alive && other.alive; };
  GameObject* own = self.object;
  GameObject* body = self.body ? self.body->object : nullptr;
  tell_object(*own, kind, still, fn);
  if (body && body != own && still()) tell_object(*body, kind, still, fn);
}

Vec3 velocity_of(const ColliderEntry& e) {
  if (!e.body || !e.body->in_world) return Vec3(0);
  return e.body->kinematic ? to_vec(e.body->body->getLinearVelocity()) : e.body->step_velocity;
}

Collision collision_for(const ContactPair& p, const ColliderEntry& self,
                        const ColliderEntry& other) {
  Collision c;
  c.collider = other.collider;
  c.game_object = other.object;
  c.rigidbody = other.body ? other.body->rb : nullptr;
  c.this_collider = self.collider;
  c.point = p.point;
  c.normal = &self == p.a ? p.normal : -p.normal;
  c.separation = p.separation;
  c.relative_velocity = velocity_of(self) - velocity_of(other);
  return c;
}

enum class Phase { ENTER, STAY, EXIT };

void report(const ContactPair& p, Phase phase) {
  ColliderEntry& a = *p.a;
  ColliderEntry& b = *p.b;
  if (!a.alive || !b.alive) return;
  if (p.trigger) {
    auto call = [phase](Behaviour& h, Collider& other) {
      if (phase == Phase::ENTER)
        h.on_trigger_enter(other);
      else if (phase == Phase::STAY)
        h.on_trigger_stay(other);
      else
        h.on_trigger_exit(other);
    };
    tell_side(a, b, kTriggerContacts, [&](Behaviour& h) { call(h, *b.collider); });
    tell_side(b, a, kTriggerContacts, [&](Behaviour& h) { call(h, *a.collider); });
    return;
  }
  if (phase == Phase::STAY) return;
  const Collision for_a = collision_for(p, a, b);
  const Collision for_b = collision_for(p, b, a);
  auto call = [phase](Behaviour& h, const Collision& c) {
    if (phase == Phase::ENTER)
      h.on_collision_enter(c);
    else
      h.on_collision_exit(c);
  };
  tell_side(a, b, kCollisionContacts, [&](Behaviour& h) { call(h, for_a); });
  tell_side(b, a, kCollisionContacts, [&](Behaviour& h) { call(h, for_b); });
}

}  // namespace

void BulletWorld::dispatch() {
  // Merge last step's pairs with this step's: both are sorted by (a, b, trigger).
  auto key = [](const ContactPair& p) { return std::make_tuple(p.a->id, p.b->id, p.trigger); };
  exits_.clear();
  fresh_.assign(touching_.size(), 0);
  std::size_t i = 0, j = 0;
  while (i < pairs_.size() || j < touching_.size()) {
    if (j == touching_.size() || (i < pairs_.size() && key(pairs_[i]) < key(touching_[j]))) {
      exits_.push_back(pairs_[i++]);
    } else if (i == pairs_.size() || key(touching_[j]) < key(pairs_[i])) {
      fresh_[j++] = 1;
    } else {
      ++i;
      ++j;
    }
  }
  if (exits_.empty() && touching_.empty()) {
    pairs_.clear();
    return;
  }
  dispatching_ = true;
  for (const ContactPair& p : exits_) report(p, Phase::EXIT);
  for (std::size_t k = 0; k < touching_.size(); ++k) {
    if (fresh_[k]) report(touching_[k], Phase::ENTER);
    if (touching_[k].trigger) report(touching_[k], Phase::STAY);
  }
  dispatching_ = false;
  // Colliders that left during the calls end their pairs without an exit.
  pairs_.swap(touching_);
  std::erase_if(pairs_, [](const ContactPair& p) { return !p.a->alive || !p.b->alive; });
}

}  // namespace engine::detail
