/*
 * Gives Bullet contact points worked out from the distance between two shapes' cores, less the
 * depth of material around each core. The registration puts one create function per ordered shape
 * pair into the dispatcher, which then builds an algorithm for each such pair that comes close.
 * That algorithm measures the pair whenever it is processed and hands it to Bullet's own algorithm
 * while the cores meet, both ways writing into one shared manifold.
 */
#include "engine/physics/exact_contacts.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <memory>
#include <new>
#include <vector>

#include "engine/physics/shape_queries.h"

namespace engine::detail {

namespace {

// How far the surface lies outside the core: the full radius for a sphere or capsule, whose core
// is a point or segment, and the collision margin otherwise.
btScalar margin_of(const btConvexShape& s) {
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      return static_cast<const btSphereShape&>(s).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE:
      return static_cast<const btCapsuleShape&>(s).getRadius();
    default:
      return s.getMargin();
  }
}

/// The exact contact of one pair, with Bullet's own algorithm for the poses where the cores
/// meet. It keeps its manifold the way Bullet's convex algorithm does.
class ExactContactAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  ExactContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        btCollisionAlgorithmCreateFunc* fallback)
      : btActivatingCollisionAlgorithm(ci, w0, w1), fallback_create_(fallback) {}
  // The fallback lives in memory from the dispatcher, so it is destroyed by hand and given back,
  // not deleted. It goes before the manifold it writes into.
  ~ExactContactAlgorithm() override {
    if (fallback_) {
      fallback_->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(fallback_);
    }
    if (own_manifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    if (!manifold_) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      own_manifold_ = true;
    }
    result->setPersistentManifold(manifold_);
    const auto& a = *static_cast<const btConvexShape*>(w0->getCollisionShape());
    const auto& b = *static_cast<const btConvexShape*>(w1->getCollisionShape());
    ExactContact c;
    if (exact_contact(a, w0->getWorldTransform(), b, w1->getWorldTransform(), c)) {
      // With a breaking threshold of 0.02 and nothing added, a gap of 0.015 makes a contact and
      // one of 0.03 does not; overlaps are negative and pass.
      const btScalar reach =
          manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
      if (c.distance < reach) result->addContactPoint(c.normal_on_b, c.point_on_b, c.distance);
    } else {
      if (!fallback_) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
        // Given a manifold, Bullet's convex algorithm uses it without owning it, so contacts
        // survive a switch between the two ways.
        ci.m_manifold = manifold_;
        fallback_ = fallback_create_->CreateCollisionAlgorithm(ci, w0, w1);
      }
      fallback_->processCollision(w0, w1, info, result);
    }
    // Runs after either way, even when no point was added, so that old points which have drifted
    // apart are dropped.
    if (own_manifold_) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // no continuous collision for these pairs, as for Bullet's convex pairs here
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && own_manifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool own_manifold_ = false;
  btCollisionAlgorithmCreateFunc* fallback_create_;
  btCollisionAlgorithm* fallback_ = nullptr;
};

struct ExactCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ExactContactAlgorithm));
    return new (mem) ExactContactAlgorithm(ci, w0, w1, fallback);
  }
};

}  // namespace

bool exact_contact(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb, ExactContact& out) {
  const auto d = core_distance(a, ta, b, tb);
  // Nearly coincident cores give no dependable direction, and the division below needs a distance
  // above zero.
  if (!d || d->distance <= btScalar(1e-6)) return false;
  const btVector3 n = (d->on_a - d->on_b) / d->distance;
  out.normal_on_b = n;
  out.point_on_b = d->on_b + n * margin_of(b);
  // A sphere of radius 0.5 over a box with margin 0.04, cores 0.53 apart, gives 0.53 - 0.5 - 0.04
  // = -0.01: an overlap, though the cores are still apart.
  out.distance = d->distance - margin_of(a) - margin_of(b);
  return true;
}

std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> register_exact_contacts(
    btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs;
  // The dispatcher looks up by ordered types, so mixed pairs are listed both ways round.
  const int pairs[][2] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                          {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE},
                          {CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE},
                          {SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                          {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}};
  for (const auto& p : pairs) {
    auto f = std::make_unique<ExactCreateFunc>();
    f->fallback = config.getCollisionAlgorithmCreateFunc(p[0], p[1]);
    // The dispatcher keeps this bare pointer; moving the owner into the vector leaves the object
    // where it is.
    dispatcher.registerCollisionCreateFunc(p[0], p[1], f.get());
    funcs.push_back(std::move(f));
  }
  return funcs;
}

}  // namespace engine::detail
