/*
 * Runs an animation controller frame by frame in a test world and checks which state it is in, how
 * far through the clip it is, and which clip events reach the object. Most tests write parameters
 * or call play, then run at least one frame, because transitions are only taken while the world
 * runs. A shared character graph and a listening behaviour on the same object serve several tests,
 * while the others build a smaller graph of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "test_world.h"

using namespace engine;

namespace {

// The behaviour next to the controller that the clips' events talk to.
class Listener : public Behaviour {
 public:
  std::vector<std::string> calls;
  void animation_ended() {
    // Storing the state current at the time of the call lets a test tell whether the event came
    // before or after the controller left the clip's state.
    calls.push_back("animation_ended:" + game_object().get_component<Animator>()->current_state());
  }
  void switch_off() {
    calls.push_back("switch_off");
    game_object().get_component<Animator>()->set_enabled(false);
  }
  // Clip events name their target by string, so a method has to be listed here under the name the
  // clip uses. The base class's table is passed in as the starting point.
  const MethodTable& methods() const override {
    static const auto table = MethodTable::of<Listener>(
        Behaviour::methods(),
        {{"animation_ended", &Listener::animation_ended}, {"switch_off", &Listener::switch_off}});
    return table;
  }
};

// With end_event set, the clip calls animation_ended when it finishes. In the character graph only
// the jump start asks for it, so each such entry in calls comes from that clip.
AnimationClipRef clip(const char* name, float length, WrapMode wrap, bool end_event = false) {
  auto c = make_clip(name, length, wrap);
  if (end_event) c->add_end_event("animation_ended");
  return c;
}

// A character-like graph: "State" picks the state from any state; the jump start runs out into
// the jump's rising state by exit time.
struct Character {
  // Declared before the references below because members are initialised in declaration order and
  // each of them is made from this world.
  TestWorld w;
  GameObject& go = w.make("Character");
  Animator& animator = go.add_component<Animator>();
  Listener& listener = go.add_component<Listener>();
  Character() {
    // The first state added is the one the controller starts in, so the order of these calls
    // matters.
    animator.add_state({"IDLE", clip("idle", 1, WrapMode::LOOP)});
    // The playback rate is 1 multiplied by the "Speed" parameter.
    animator.add_state({"RUN", clip("run", 0.8f, WrapMode::LOOP), 1, "Speed"});
    animator.add_state({"JUMP_START", clip("jump_start", 0.3f, WrapMode::ONCE, true)});
    animator.add_state({"JUMP_UP", clip("jump_up", 0.5f, WrapMode::LOOP)});
    // An empty source name means the transition can be taken from any state.
    animator.add_transition({"", "IDLE", {{"State", ConditionMode::EQUALS, 1}}});
    animator.add_transition({"", "RUN", {{"State", ConditionMode::EQUALS, 2}}});
    // Into the jump only from the ground states: "State" stays 3 while the jump rises.
    animator.add_transition({"IDLE", "JUMP_START", {{"State", ConditionMode::EQUALS, 3}}});
    animator.add_transition({"RUN", "JUMP_START", {{"State", ConditionMode::EQUALS, 3}}});
    // With no conditions, exit time alone decides: 1.0 is the full length of the clip, so the jump
    // start plays to its end first.
    animator.add_transition({"JUMP_START", "JUMP_UP", {}, 1.0f});
    // One frame puts the controller into IDLE before a test writes its first parameter.
    w.run_frames(1);
  }
};

}  // namespace

// With no states added there is no graph to check names against, so play simply records the name
// and start time and logs nothing.
TEST(Animator, ParameterOnlyControllerRecordsWhatIsPlayed) {
  TestWorld w;
  GameObject& go = w.make("Body");
  Animator& a = go.add_component<Animator>();
  w.run_frames(1);
  a.set_integer("State", 1);
  a.set_float("Speed", 0.5f);
  a.play("playanim", 0, 0.5f);
  w.run_frames(3);
  EXPECT_EQ(a.get_integer("State"), 1);
  EXPECT_EQ(a.get_integer("Missing"), 0);
  EXPECT_FLOAT_EQ(a.get_float("Speed"), 0.5f);
  EXPECT_EQ(a.current_state(), "playanim");
  EXPECT_FLOAT_EQ(a.state_start_time(), 0.5f);
  EXPECT_TRUE(w.log_lines().empty());
}

TEST(Animator, AStatePlayedPartWayAdvancesAndWraps) {
  struct Case {
    // Start and expected are fractions of the clip, while the time between is in seconds. On the 2
    // s clip, 0.5 plus 1.5 s is 0.5 + 0.75 = 1.25, which wraps to 0.25.
    float start;
    float after_seconds;
    float expected;
  } cases[] = {{0.5f, 0.5f, 0.75f}, {0, 1.0f, 0.5f}, {0.5f, 1.5f, 0.25f}, {1.25f, 0, 0.25f}};
  for (const auto& c : cases) {
    TestWorld w;
    GameObject& go = w.make("Prop");
    Animator& a = go.add_component<Animator>();
    a.add_state({"playanim", clip("spin", 2, WrapMode::LOOP)});
    w.run_frames(1);
    a.play("playanim", 0, c.start);
    w.run_frames(1);  // the first sample stays at the start time
    w.run_seconds(c.after_seconds);
    EXPECT_NEAR(a.normalized_time(), c.expected, 0.01f) << c.start << " + " << c.after_seconds;
  }
}

TEST(Animator, ParametersDriveTransitionsAndClipEndsCallTheirMethods) {
  Character c;
  EXPECT_EQ(c.animator.current_state(), "IDLE") << "the first state is the default";
  c.animator.set_integer("State", 1);
  // Half a second of the 1 s idle clip gives 0.5; a restart on each frame would hold the time near
  // 0.
  c.w.run_seconds(0.5f);
  EXPECT_NEAR(c.animator.normalized_time(), 0.5f, 0.02f)
      << "an any-state transition never restarts the state it leads to";
  c.animator.set_integer("State", 3);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "JUMP_START");
  // 0.25 s is still short of the 0.3 s clip, and the next 0.1 s carries it past the end.
  c.w.run_seconds(0.25f);
  EXPECT_TRUE(c.listener.calls.empty());
  c.w.run_seconds(0.1f);
  EXPECT_EQ(c.listener.calls, std::vector<std::string>{"animation_ended:JUMP_START"});
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "JUMP_UP") << "exit-time transition after the one-shot end";
  // Long enough for the 0.5 s rising clip to loop twice.
  c.w.run_seconds(1);
  EXPECT_EQ(c.animator.current_state(), "JUMP_UP")
      << "nothing leads out of the rising state for State 3";
  c.animator.set_integer("State", 2);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "RUN");
  EXPECT_EQ(c.listener.calls.size(), 1u);
}

TEST(Animator, SpeedParameterScalesTheState) {
  Character c;
  c.animator.set_integer("State", 2);
  c.animator.set_float("Speed", 0.5f);
  c.w.run_frames(2);  // transition, then the first sample
  c.w.run_seconds(0.4f);
  EXPECT_NEAR(c.animator.normalized_time(), 0.25f, 0.02f);  // 0.2 s of a 0.8 s clip
}

TEST(Animator, DisabledControllerHoldsItsStateAndResumes) {
  Character c;
  c.animator.set_integer("State", 3);
  c.w.run_frames(2);
  c.animator.set_enabled(false);
  // More than three times the length of the jump start, so its end event would have fired had the
  // controller kept running.
  c.w.run_seconds(1);
  EXPECT_EQ(c.animator.current_state(), "JUMP_START");
  EXPECT_TRUE(c.listener.calls.empty()) << "a disabled controller does not advance";
  c.animator.set_integer("State", 1);  // parameters still take writes
  EXPECT_EQ(c.animator.get_integer("State"), 1);
  c.animator.set_enabled(true);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "IDLE");
}

TEST(Animator, AnEventThatDisablesTheControllerStopsItThere) {
  TestWorld w;
  GameObject& go = w.make("Body");
  Animator& a = go.add_component<Animator>();
  Listener& l = go.add_component<Listener>();
  auto c = make_clip("fall", 0.2f);
  // Both events sit at the same time and the one that disables is added first, so the second shows
  // that the rest of the frame's events are dropped too.
  c->add_event(0.1f, "switch_off");
  c->add_event(0.1f, "animation_ended");
  a.add_state({"FALL", c});
  w.run_seconds(1);
  EXPECT_EQ(l.calls, std::vector<std::string>{"switch_off"});
  EXPECT_FALSE(a.enabled());
}

TEST(Animator, UnknownStatesAndLayersAreLoggedAndIgnored) {
  Character c;
  c.animator.play("DIVE");
  EXPECT_TRUE(c.w.logged("Animator on 'Character' has no state 'DIVE' on layer 0"));
  c.animator.play("IDLE", 4);
  EXPECT_TRUE(c.w.logged("Animator on 'Character' has no layer 4"));
  EXPECT_EQ(c.animator.current_state(), "IDLE");
  EXPECT_EQ(c.animator.current_state(7), "");
}

TEST(Animator, ParametersReadTheSameByNameAndById) {
  Character c;
  Animator& a = c.animator;
  const Animator::ParameterId state = a.parameter_id("State");
  // Asking for the id of a name not seen before registers it, and the id remains valid for later
  // reads and writes.
  const Animator::ParameterId fresh = a.parameter_id("Fresh");
  EXPECT_EQ(a.get_integer(fresh), 0) << "a parameter found before any write reads 0";
  EXPECT_EQ(a.get_float("Fresh"), 0.0f);
  a.set_integer(state, 2);
  EXPECT_EQ(a.get_integer("State"), 2);
  a.set_float("State", 0.25f);  // each name holds an integer and a float of its own
  EXPECT_EQ(a.get_integer(state), 2);
  EXPECT_EQ(a.get_float(state), 0.25f);
  EXPECT_EQ(a.parameter_id("State").index, state.index);
  a.set_integer(Animator::ParameterId{}, 5);  // an empty id is ignored
  EXPECT_EQ(a.get_integer(Animator::ParameterId{}), 0);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "RUN") << "the integer of a name wins in conditions";
}

TEST(Animator, ASettledGraphStillAnswersEveryChange) {
  // Once no transition holds, the controller only looks again when a parameter or the state
  // changes: each of these must still lead where the graph says, on the next frame.
  struct Case {
    const char* what;
    void (*change)(Animator&);
    const char* expected;
  } cases[] = {
      {"a parameter", [](Animator& a) { a.set_integer("State", 2); }, "RUN"},
      {"a state played by hand", [](Animator& a) { a.play("JUMP_UP"); }, "IDLE"},
      {"a parameter written back and forth",
       [](Animator& a) {
         a.set_integer("State", 2);
         a.set_integer("State", 1);
         a.play("RUN");
       },
       "IDLE"},
      {"the same value again", [](Animator& a) { a.set_integer("State", 1); }, "IDLE"},
  };
  for (const Case& k : cases) {
    // The character's graph without its exit time: every state is picked by "State".
    TestWorld w;
    Animator& a = w.make("Character").add_component<Animator>();
    a.add_state({"IDLE", clip("idle", 1, WrapMode::LOOP)});
    a.add_state({"RUN", clip("run", 0.8f, WrapMode::LOOP)});
    a.add_state({"JUMP_UP", clip("jump_up", 0.5f, WrapMode::CLAMP_FOREVER)});
    a.add_transition({"", "IDLE", {{"State", ConditionMode::EQUALS, 1}}});
    a.add_transition({"", "RUN", {{"State", ConditionMode::EQUALS, 2}}});
    // No case writes 4, so JUMP_UP is entered only by play.
    a.add_transition({"", "JUMP_UP", {{"State", ConditionMode::EQUALS, 4}}});
    a.set_integer("State", 1);
    // Gives the graph time to settle in IDLE, where no transition leads anywhere new.
    w.run_frames(3);
    ASSERT_EQ(a.current_state(), "IDLE");
    k.change(a);
    w.run_frames(1);
    EXPECT_EQ(a.current_state(), k.expected) << k.what;
  }
}

TEST(Animator, AGraphChangedAfterItRunsIsFollowed) {
  Character c;
  c.animator.set_integer("State", 1);
  c.w.run_frames(2);
  // Added through the controller and straight into the layer.
  c.animator.add_state({"DIVE", clip("dive", 0.4f, WrapMode::ONCE)});
  c.animator.add_transition({"", "DIVE", {{"State", ConditionMode::EQUALS, 6}}});
  // By now "State" is still 6, so this exit competes with the any-state transition into DIVE,
  // which does not re-enter the state it is already in.
  c.animator.layers[0].transitions.push_back({"DIVE", "IDLE", {{"Up", ConditionMode::GREATER, 0}}});
  c.animator.set_integer("State", 6);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "DIVE");
  c.animator.set_float("Up", 1);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "IDLE");
  // An edit in place is read again on rebind.
  c.animator.set_integer("State", 7);
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "IDLE");
  // Index 5 is the DIVE transition added above, after the five the character's constructor adds.
  // Its threshold goes from 6 to 7, the value "State" already holds, so after the rebind DIVE is
  // reached without another write.
  c.animator.layers[0].transitions[5].conditions[0].threshold = 7;
  c.animator.rebind();
  c.w.run_frames(1);
  EXPECT_EQ(c.animator.current_state(), "DIVE");
}

TEST(Animator, ATransitionIntoAnUnknownStateIsLoggedEachFrameItHolds) {
  Character c;
  c.animator.add_transition({"", "GHOST", {{"State", ConditionMode::EQUALS, 9}}});
  c.animator.set_integer("State", 9);
  // The failed transition leaves the controller in IDLE with its condition still true, so it is
  // tried again on each of the three frames.
  c.w.run_frames(3);
  int lines = 0;
  for (const std::string& l : c.w.log_lines())
    lines += l.find("transition into unknown state 'GHOST'") != std::string::npos;
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(c.animator.current_state(), "IDLE");
}
