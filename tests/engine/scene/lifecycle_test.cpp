/*
 * Tests when behaviours are told to awake, enable, start, tick, disable and get destroyed. Probes
 * write these calls to a shared Journal, so a test compares one list that holds both the calls and
 * their order. Objects sleep until the first tick; from then on activation, adding a component and
 * instantiating wake them at once, while start waits for a frame and destruction for the end of
 * one. Ref handles let a test ask about an object after it is gone.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "test_world.h"

using engine::GameObject;
using engine::Ref;
using V = std::vector<std::string>;

TEST(Lifecycle, NothingWakesWhileBuildingThenHierarchyOrderOnFirstTick) {
  Journal j;
  TestWorld w;
  GameObject& a = w.make("A");
  GameObject& a1 = w.make("A1", &a);
  GameObject& a2 = w.make("A2", &a);
  GameObject& b = w.make("B");
  GameObject& a11 = w.make("A11", &a1);
  // Probes are added in a scrambled order, so the expected sequence can only come from the
  // hierarchy and not from the order of creation.
  for (GameObject* g : {&b, &a2, &a11, &a1, &a}) add_probe(*g, j, true);
  EXPECT_TRUE(j.entries.empty());

  w.run_frames(1);
  // Awake and on_enable pair up per behaviour, depth-first, parent before children, siblings in
  // order.
  EXPECT_EQ(j.only("awake"), (V{"A:awake", "A1:awake", "A11:awake", "A2:awake", "B:awake"}));
  const V first_frame(j.entries.begin(), j.entries.begin() + 4);
  EXPECT_EQ(first_frame, (V{"A:awake", "A:enable", "A1:awake", "A1:enable"}));
  // Every start runs before the first update of anyone.
  const auto first_update = std::find(j.entries.begin(), j.entries.end(), "B:update");
  EXPECT_EQ(std::count(j.entries.begin(), first_update, std::string("A11:start")), 1);
  EXPECT_EQ(j.only("start").size(), 5u);
  w.run_frames(2);
  // Start and awake happen once in a behaviour's life, so two more frames leave both counts at 5.
  EXPECT_EQ(j.only("start").size(), 5u);
  EXPECT_EQ(j.only("awake").size(), 5u);
}

TEST(Lifecycle, FrameOrderWithinOneTick) {
  Journal j;
  TestWorld w;
  add_probe(w.make("P"), j, true);
  w.run_frames(2);  // 1/30 s: one fixed step in the second frame
  EXPECT_EQ(j.entries, (V{"P:awake", "P:enable", "P:start", "P:update",
                          "P:late",  // frame 1: no fixed step yet
                          "P:fixed", "P:update", "P:late"}));
}

TEST(Lifecycle, InactiveObjectWakesWhenFirstActivated) {
  Journal j;
  TestWorld w;
  GameObject& parent = w.make("Parent");
  GameObject& kid = w.make("Kid", &parent);
  add_probe(kid, j);
  // Switched off before the first tick, so the child has never woken when the parent is activated
  // further down.
  parent.set_active(false);
  w.run_frames(3);
  EXPECT_TRUE(j.entries.empty());
  EXPECT_FALSE(kid.active_in_hierarchy());

  parent.set_active(true);
  // Checked without running a frame: set_active wakes the child before it returns. Start is left
  // to the next frame.
  EXPECT_EQ(j.entries, (V{"Kid:awake", "Kid:enable"}));
  w.run_frames(1);
  EXPECT_EQ(j.entries.back(), "Kid:start");

  j.clear();
  parent.set_active(false);
  parent.set_active(true);
  w.run_frames(1);
  EXPECT_EQ(j.entries, (V{"Kid:disable", "Kid:enable"}));  // no second awake or start
}

TEST(Lifecycle, DisabledBehaviourAwakesButStartsOnlyWhenEnabled) {
  Journal j;
  TestWorld w;
  Probe& p = add_probe(w.make("P"), j, true);
  p.set_enabled(false);
  w.run_frames(2);
  // Awake depends on the object being active, not on the behaviour being enabled; enable, start
  // and the ticks all wait for set_enabled.
  EXPECT_EQ(j.entries, (V{"P:awake"}));
  p.set_enabled(true);
  EXPECT_EQ(j.entries.back(), "P:enable");
  w.run_frames(1);
  EXPECT_EQ(j.only("start").size(), 1u);
  EXPECT_EQ(j.only("update").size(), 1u);
  p.set_enabled(false);
  EXPECT_EQ(j.entries.back(), "P:disable");
  w.run_frames(1);
  EXPECT_EQ(j.only("update").size(), 1u);
}

TEST(Lifecycle, ComponentAddedAtRunTimeWakesAtOnce) {
  Journal j;
  TestWorld w;
  GameObject& go = w.make("Go");
  w.run_frames(1);
  Probe& p = add_probe(go, j, true);
  // The scene has already ticked, so awake and enable run inside the call that adds the probe.
  EXPECT_EQ(j.entries, (V{"Go:awake", "Go:enable"}));
  EXPECT_FALSE(p.started());
  w.run_frames(1);
  // Start comes even before the fixed step, so a new behaviour has started by the time its first
  // tick of either kind runs.
  EXPECT_EQ(j.entries,
            (V{"Go:awake", "Go:enable", "Go:start", "Go:fixed", "Go:update", "Go:late"}));

  GameObject& off = w.make("Off");
  off.set_active(false);
  add_probe(off, j);
  EXPECT_EQ(j.entries.size(), 6u);  // Off sleeps until activated
}

namespace {
// The template keeps a reference to the journal, so the journal must outlive every use of it. One
// instance is a root at x = 1 with a child 2 above it, which gives two probes and two local
// positions to check.
engine::ObjectTemplate probe_template(Journal& j) {
  return engine::ObjectTemplate("Thing", [&j](engine::Scene& s) -> GameObject& {
    GameObject& root = s.create_object("Thing");
    root.transform().set_local_position({1, 0, 0});
    GameObject& part = s.create_object("Part", &root.transform());
    part.transform().set_local_position({0, 2, 0});
    add_probe(root, j);
    add_probe(part, j);
    return root;
  });
}
}  // namespace

TEST(Lifecycle, InstantiateWakesBeforeReturnAndStartsBeforeFirstTick) {
  Journal j;
  TestWorld w;
  GameObject& holder = w.make("Holder", nullptr, {10, 0, 0});
  w.run_frames(1);
  const auto tmpl = probe_template(j);

  GameObject& a = w.scene.instantiate(tmpl, &holder.transform());
  // No frame has run since the call: instantiate itself wakes the whole tree, parent first.
  EXPECT_EQ(j.entries, (V{"Thing:awake", "Thing:enable", "Part:awake", "Part:enable"}));
  EXPECT_EQ(a.transform().parent(), &holder.transform());
  // The holder stands at x = 10 and the template's root has a local x of 1, hence 11.
  EXPECT_TRUE(engine::approx(a.transform().position(), {11, 0, 0}));  // template's local pose kept
  EXPECT_TRUE(engine::approx(a.transform().find("Part")->position(), {11, 2, 0}));

  // A given pose replaces the template's own root position, so x = 1 is gone. The child's offset
  // lies along y, which a turn about y leaves alone, so it ends up at (0, 2, 5).
  GameObject& b = w.scene.instantiate(tmpl, {0, 0, 5}, engine::euler(0, 90, 0));
  EXPECT_EQ(b.transform().parent(), nullptr);
  EXPECT_TRUE(engine::approx(b.transform().position(), {0, 0, 5}));
  EXPECT_TRUE(engine::approx(b.transform().find("Part")->position(), {0, 2, 5}));
  w.run_frames(1);
  // Two instances with two probes each.
  EXPECT_EQ(j.only("start").size(), 4u);

  holder.set_active(false);
  j.clear();
  w.scene.instantiate(tmpl, &holder.transform());
  EXPECT_TRUE(j.entries.empty());  // under an inactive parent: asleep until shown
  holder.set_active(true);
  EXPECT_EQ(j.only("awake").size(), 2u);
}

TEST(Lifecycle, ObjectInstantiatedDuringUpdateFirstTicksNextFrame) {
  Journal j;
  TestWorld w;
  const auto tmpl = probe_template(j);
  Probe& spawner = add_probe(w.make("Spawner"), j);
  bool spawned = false;
  Probe* made = nullptr;
  spawner.on_update_do = [&](Probe&) {
    // The hook runs in every frame, so the flag keeps the second one from spawning another object.
    if (spawned) return;
    spawned = true;
    made = w.scene.instantiate(tmpl).get_component<Probe>();
    // Tick logging is switched on right after spawning; otherwise a missing update entry would
    // prove nothing.
    made->log_ticks = true;
  };
  w.run_frames(1);
  EXPECT_TRUE(std::find(j.entries.begin(), j.entries.end(), "Thing:update") == j.entries.end());
  w.run_frames(1);
  const auto start = std::find(j.entries.begin(), j.entries.end(), "Thing:start");
  const auto update = std::find(j.entries.begin(), j.entries.end(), "Thing:update");
  ASSERT_NE(start, j.entries.end());
  EXPECT_LT(start, update);
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
  Journal j;
  TestWorld w;
  GameObject& victim = w.make("Victim");
  GameObject& kid = w.make("Kid", &victim);
  Probe& p = add_probe(victim, j, true);
  add_probe(kid, j);
  GameObject& other = w.make("Other");
  Probe& killer = add_probe(other, j, true);
  w.run_frames(1);
  j.clear();

  Ref<GameObject> ref = victim;
  Ref<Probe> probe_ref = p;
  Ref<engine::Transform> kid_ref = kid.transform();
  bool still_there_in_late = false;
  killer.on_update_do = [&](Probe&) {
    // The hook is still called during the extra second run at the end, when the victim is gone, so
    // the handle has to be tested before it is dereferenced.
    if (!ref) return;
    w.scene.destroy(*ref);
    still_there_in_late = true;
  };
  // Due half a second later, after its target's destruction, to show that the call is dropped
  // along with it.
  p.invoke("ping", 0.5f);
  w.run_frames(1);
  EXPECT_TRUE(still_there_in_late);
  // The handles to the object, its behaviour and its child's transform all turn false, although
  // none of them was cleared by hand.
  EXPECT_FALSE(ref);
  EXPECT_TRUE(ref.destroyed());
  EXPECT_FALSE(probe_ref);
  EXPECT_FALSE(kid_ref);
  // The victim ticked through its frame, then was disabled and destroyed, children included.
  EXPECT_EQ(j.entries,
            (V{"Victim:fixed", "Other:fixed", "Victim:update", "Other:update", "Victim:late",
               "Other:late", "Victim:disable", "Kid:disable", "Victim:destroy", "Kid:destroy"}));
  // The child went with its parent, so Other is the one root left.
  EXPECT_EQ(w.scene.roots().size(), 1u);
  w.run_seconds(1);
  EXPECT_EQ(j.only("ping").size(), 0u);  // pending delayed calls died with it
}

TEST(Lifecycle, DestroyWithDelayAndDestroyComponent) {
  Journal j;
  TestWorld w;
  GameObject& go = w.make("Go");
  Probe& p = add_probe(go, j);
  w.run_frames(1);
  Ref<GameObject> ref = go;
  w.scene.destroy(go, 0.5f);
  // The total is 0.45 s here and about 0.55 s after the next run, one on either side of the 0.5 s
  // delay.
  w.run_seconds(0.45f);
  EXPECT_TRUE(ref);
  w.run_seconds(0.1f);
  EXPECT_FALSE(ref);

  GameObject& keep = w.make("Keep");
  Probe& q = add_probe(keep, j);
  Ref<Probe> qref = q;
  // Destroying a component leaves its object alive; afterwards the object no longer returns it
  // from a lookup.
  w.scene.destroy(q);
  w.run_frames(1);
  EXPECT_FALSE(qref);
  EXPECT_TRUE(keep.alive());
  EXPECT_EQ(keep.get_component<Probe>(), nullptr);
  (void)p;
}

TEST(Lifecycle, LookupsInHierarchyOrderIncludingInactive) {
  Journal j;
  TestWorld w;
  GameObject& root = w.make("Root");
  GameObject& a = w.make("A", &root);
  GameObject& a1 = w.make("A1", &a);
  GameObject& b = w.make("B", &root);
  for (GameObject* g : {&b, &a1, &a, &root}) add_probe(*g, j);
  a.set_active(false);

  auto names = [](const std::vector<Probe*>& ps) {
    V out;
    for (Probe* p : ps) out.push_back(p->game_object().name());
    return out;
  };
  // Inactivity is inherited: A1 was never switched off itself, but is skipped together with A.
  EXPECT_EQ(names(root.get_components_in_children<Probe>(false)), (V{"Root", "B"}));
  EXPECT_EQ(names(root.get_components_in_children<Probe>(true)), (V{"Root", "A", "A1", "B"}));
  // The search starts at the object itself, so A1's own probe is found before A's, even while both
  // are inactive.
  EXPECT_EQ(a1.get_component_in_parent<Probe>()->game_object().name(), "A1");
  EXPECT_EQ(w.scene.find("Root/B"), &b);
  EXPECT_EQ(w.scene.find("A1"), nullptr);  // inactive objects are not found by name
  b.set_tag("Finish_Trigger");
  EXPECT_EQ(w.scene.find_with_tag("Finish_Trigger"), &b);
  EXPECT_EQ(w.scene.find_object_of_type<Probe>()->game_object().name(), "Root");
}

TEST(Lifecycle, UnloadKeepsObjectsMarkedToSurviveLoads) {
  Journal j;
  TestWorld w;
  GameObject& kept = w.make("Kept");
  // The only difference that matters between the two objects; without it, Kept would be unloaded
  // like Gone.
  kept.set_dont_destroy_on_load(true);
  GameObject& gone = w.make("Gone");
  add_probe(gone, j);
  w.run_frames(1);
  Ref<GameObject> kept_ref = kept, gone_ref = gone;
  w.scene.unload_objects();
  EXPECT_TRUE(kept_ref);
  EXPECT_FALSE(gone_ref);
  // Unlike destroy, unload_objects acts right away: no frame runs between the call and these
  // checks.
  EXPECT_EQ(j.entries.back(), "Gone:destroy");
}

TEST(Lifecycle, ReparentingUnderInactiveParentDisables) {
  Journal j;
  TestWorld w;
  GameObject& hidden = w.make("Hidden");
  hidden.set_active(false);
  GameObject& mover = w.make("Mover");
  add_probe(mover, j);
  w.run_frames(1);
  j.clear();
  mover.transform().set_parent(&hidden.transform());
  // Moving an awake object under an inactive parent disables it within set_parent itself, and
  // moving it back out enables it again, with no second awake.
  EXPECT_EQ(j.entries, (V{"Mover:disable"}));
  mover.transform().set_parent(nullptr);
  EXPECT_EQ(j.entries.back(), "Mover:enable");
}
