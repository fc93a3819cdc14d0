#pragma once
// The course file tests' fixture course.

#include "engine/storage/json.h"

/// The smallest good course: one straight piece with a checkpoint over its single spawn point and
/// two zones, the second looping on itself at the finish, then a turn that jogs by 45°.
inline engine::Json small_course() {
  return engine::Json::parse(R"({
    "name": "Fixture", "round": "tutorial",
    "spawn_points": [[0, 1.2, 2]],
    "elements": [
      {"piece": "straight", "length": 20, "head_point": {"offset": [0, 0, 20]},
       "checkpoints": [{"at": [0, 1.75, 3], "size": [10, 1.5, 6]}],
       "zones": [{"name": "a", "at": [0, 1.5, 3], "size": [8, 3, 4], "next": ["b"]},
                 {"name": "b", "at": [0, 1.5, 18], "size": [8, 3, 4], "next": ["b"]}]},
      {"piece": "turn", "width": 12, "head_point": {"offset": [4.24, 0, 10.24], "turn": 45}}
    ]})");
}
