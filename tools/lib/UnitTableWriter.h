#pragma once

#include <string>

namespace Json {
class Value;
}

namespace kv {

struct LevelSource;

// The compact unit table behind the prototype file: one row per unit or
// item, turned into prototype objects ("UNIT<n>", "ITEM<n>") whose physical
// component gets the row's mass as a density over its body outline's area.
//
// {"version": 56,
//  "shapes": {"round": {"resource": "units/round", "area": 0.785398}, ...},
//  "kits": {"walker": [{"type": 2}, {"type": 27, "i": {"1": 0}}], ...},
//  "units": [[number, "shape", scale, mass, "kit", levelFlags], ...],
//  "items": [[number, "shape", scale, mass, "kit", levelFlags], ...],
//  "joints": [{"head": 30, "part": 72, "type": 3, "at": [0, -1.2], "f": {"6": -0.6}}, ...]}
// A kit lists the components after the physical one in the level writer's
// component form (type, "i" / "f" saved words); a unit emitter's entry may
// add "fixedLevel": n (-128..127), the level its spawned units are shown at
// (its spawn record, in the top half of its flag word). A joint entry makes a
// multi-body unit: the head gets a joint component of that type (with the
// entry's saved words) from its body to the part's, and the part prototype
// stands at "at" from the head.
class UnitTableWriter {
public:
    static bool toLevelSource(const Json::Value& table, LevelSource& out, std::string& error);
};

} // namespace kv
