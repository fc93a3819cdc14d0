// The frame passes visit behaviours in wake order, and only those whose class overrides the pass;
// behaviours enabled, disabled, woken or destroyed during a pass are seen or not as the frame
// order says.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "probe.h"
#include "test_world.h"

using engine::Behaviour;
using engine::GameObject;
using V = std::vector<std::string>;

namespace {

/// Overrides only late_update.
class LateOnly : public Behaviour {
 public:
  explicit LateOnly(Journal* j) : journal(j) {}
  Journal* journal;
  void late_update() override { journal->add(game_object().name(), "late"); }
};
/// Overrides nothing it is ticked for.
class Inert : public Behaviour {
 public:
  void awake() override {}
};
/// Inherits its update from a class between it and Behaviour.
class UpdateBase : public Behaviour {
 public:
  Journal* journal = nullptr;
  void update() override { journal->add(game_object().name(), "update"); }
};
class UpdateHeir : public UpdateBase {
 public:
  void on_enable() override {}
};

static_assert(Behaviour::phases_overridden_by<Probe>() == engine::kAllTickPhases);
static_assert(Behaviour::phases_overridden_by<LateOnly>() == engine::kLateUpdatePhase);
static_assert(Behaviour::phases_overridden_by<Inert>() == 0);
static_assert(Behaviour::phases_overridden_by<UpdateHeir>() == engine::kUpdatePhase);

/// Four probes A, B, C, D on objects of those names, awake and started, ticks journaled.
struct FourProbes {
  Journal j;
  TestWorld w;
  std::vector<Probe*> p;
  FourProbes() {
    for (const char* name : {"A", "B", "C", "D"}) p.push_back(&add_probe(w.make(name), j, true));
    w.run_frames(1);
    j.clear();
  }
  Probe& operator[](int i) { return *p[static_cast<std::size_t>(i)]; }
};

}  // namespace

TEST(TickOrder, PassesVisitOnlyTheClassesThatOverrideThem) {
  Journal j;
  TestWorld w;
  GameObject& go = w.make("X");
  go.add_component<Inert>();
  go.add_component<LateOnly>(&j);
  go.add_component<UpdateHeir>().journal = &j;
  EXPECT_EQ(go.get_component<Inert>()->tick_phases(), 0);
  w.run_frames(2);
  EXPECT_EQ(j.entries, (V{"X:update", "X:late", "X:update", "X:late"}));
}

// Wake order, not creation or hierarchy order: an object created first but woken last (inactive at
// load) ticks last, and a behaviour disabled and enabled again keeps its place.
TEST(TickOrder, WakeOrderHoldsAcrossActivationAndReEnabling) {
  Journal j;
  TestWorld w;
  GameObject& late = w.make("Late");
  late.set_active(false);
  add_probe(late, j, true);
  Probe& a = add_probe(w.make("A"), j, true);
  add_probe(w.make("B"), j, true);
  w.run_frames(1);
  late.set_active(true);
  a.set_enabled(false);
  a.set_enabled(true);
  w.run_frames(1);  // Late starts in this frame
  j.clear();
  w.run_frames(1);
  EXPECT_EQ(j.only("update"), (V{"A:update", "B:update", "Late:update"}));
}

// What one pass sees when an earlier behaviour changes others during its own update.
TEST(TickOrder, ChangesDuringAPass) {
  struct Case {
    const char* name;
    std::function<void(FourProbes&)> before;  // between frames
    std::function<void(FourProbes&)> in_b_update;
    V this_frame, next_frame;
  };
  const std::vector<Case> cases = {
      {"a later one disabled is skipped", nullptr, [](FourProbes& f) { f[2].set_enabled(false); },
       V{"A:update", "B:update", "D:update"}, V{"A:update", "B:update", "D:update"}},
      {"a later one enabled is visited", [](FourProbes& f) { f[3].set_enabled(false); },
       [](FourProbes& f) { f[3].set_enabled(true); },
       V{"A:update", "B:update", "C:update", "D:update"},
       V{"A:update", "B:update", "C:update", "D:update"}},
      {"an earlier one enabled waits for the next pass",
       [](FourProbes& f) { f[0].set_enabled(false); },
       [](FourProbes& f) { f[0].set_enabled(true); }, V{"B:update", "C:update", "D:update"},
       V{"A:update", "B:update", "C:update", "D:update"}},
      {"itself disabled and others reordered around it", nullptr,
       [](FourProbes& f) {
         f[1].set_enabled(false);
         f[0].set_enabled(false);
         f[0].set_enabled(true);
       },
       V{"A:update", "B:update", "C:update", "D:update"}, V{"A:update", "C:update", "D:update"}},
      {"a later object deactivated is skipped", nullptr,
       [](FourProbes& f) { f[3].game_object().set_active(false); },
       V{"A:update", "B:update", "C:update"}, V{"A:update", "B:update", "C:update"}},
      {"a destroyed one ticks to the end of the frame", nullptr,
       [](FourProbes& f) { f.w.scene.destroy(f[2].game_object()); },
       V{"A:update", "B:update", "C:update", "D:update"}, V{"A:update", "B:update", "D:update"}},
      {"a destroyed component ticks to the end of the frame", nullptr,
       [](FourProbes& f) { f.w.scene.destroy(f[0]); },
       V{"A:update", "B:update", "C:update", "D:update"}, V{"B:update", "C:update", "D:update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FourProbes f;
    if (c.before) c.before(f);
    bool done = false;
    f[1].on_update_do = [&](Probe&) {
      if (done) return;
      done = true;
      c.in_b_update(f);
    };
    f.w.run_frames(1);
    EXPECT_EQ(f.j.only("update"), c.this_frame);
    f.j.clear();
    f.w.run_frames(1);
    EXPECT_EQ(f.j.only("update"), c.next_frame);
  }
}

// A behaviour woken during a pass (added, instantiated, or on an object activated) starts before
// the next frame's passes and ticks from then on, after every behaviour woken before it.
TEST(TickOrder, BehavioursWokenDuringAPassTickFromTheNextFrame) {
  FourProbes f;
  GameObject& sleeper = f.w.make("Sleeper");
  sleeper.set_active(false);
  add_probe(sleeper, f.j, true);
  f[0].on_update_do = [&](Probe& self) {
    self.on_update_do = nullptr;
    add_probe(f.w.make("New"), f.j, true);
    sleeper.set_active(true);
  };
  f.w.run_frames(1);
  EXPECT_EQ(f.j.only("update"), (V{"A:update", "B:update", "C:update", "D:update"}));
  EXPECT_EQ(f.j.only("late"), (V{"A:late", "B:late", "C:late", "D:late"}));
  f.j.clear();
  f.w.run_frames(1);
  EXPECT_EQ(f.j.only("start"), (V{"New:start", "Sleeper:start"}));
  EXPECT_EQ(f.j.only("update"),
            (V{"A:update", "B:update", "C:update", "D:update", "New:update", "Sleeper:update"}));
}

// Disabled in start, a behaviour never ticks until it is enabled; then it takes its wake place.
TEST(TickOrder, DisabledInStartTicksOnceEnabled) {
  Journal j;
  TestWorld w;
  Probe& a = add_probe(w.make("A"), j, true);
  add_probe(w.make("B"), j, true);
  a.on_start_do = [](Probe& self) { self.set_enabled(false); };
  w.run_frames(2);
  EXPECT_EQ(j.only("update"), (V{"B:update", "B:update"}));
  j.clear();
  a.set_enabled(true);
  w.run_frames(1);
  EXPECT_EQ(j.only("update"), (V{"A:update", "B:update"}));
}
