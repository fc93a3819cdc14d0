#pragma once
// A behaviour that writes every call it receives into a shared journal, "name:event".

#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

// Declare a Journal before the TestWorld that uses it: scene teardown still journals.
struct Journal {
  std::vector<std::string> entries;
  void add(const std::string& who, const char* what) { entries.push_back(who + ":" + what); }
  /// Entries with a given event only, keeping order.
  std::vector<std::string> only(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& e : entries)
      if (e.size() > event.size() && e.compare(e.size() - event.size(), event.size(), event) == 0 &&
          e[e.size() - event.size() - 1] == ':')
        out.push_back(e);
    return out;
  }
  void clear() { entries.clear(); }
};

class Probe : public engine::Behaviour {
 public:
  explicit Probe(Journal* j) : journal(j) {}
  Journal* journal;
  std::string label;  // defaults to the object's name
  bool log_ticks = true;
  std::function<void(Probe&)> on_awake_do, on_start_do, on_update_do;

  std::string who() const { return label.empty() ? game_object().name() : label; }
  void awake() override {
    journal->add(who(), "awake");
    if (on_awake_do) on_awake_do(*this);
  }
  void on_enable() override { journal->add(who(), "enable"); }
  void start() override {
    journal->add(who(), "start");
    if (on_start_do) on_start_do(*this);
  }
  void on_disable() override { journal->add(who(), "disable"); }
  void on_destroy() override { journal->add(who(), "destroy"); }
  void update() override {
    if (log_ticks) journal->add(who(), "update");
    if (on_update_do) on_update_do(*this);
  }
  void fixed_update() override {
    if (log_ticks) journal->add(who(), "fixed");
  }
  void late_update() override {
    if (log_ticks) journal->add(who(), "late");
  }
  void ping() { journal->add(who(), "ping"); }
  void pong() { journal->add(who(), "pong"); }
  const engine::MethodTable& methods() const override {
    static const auto table = engine::MethodTable::of<Probe>(
        Behaviour::methods(), {{"ping", &Probe::ping}, {"pong", &Probe::pong}});
    return table;
  }
};

inline Probe& add_probe(engine::GameObject& go, Journal& j, bool log_ticks = false) {
  Probe& p = go.add_component<Probe>(&j);
  p.log_ticks = log_ticks;  // set after waking: awake and on_enable are always journaled
  return p;
}
