#pragma once

#include <string>
#include <vector>

namespace kv {

// What the battle content must hold before a battle is played on it: rule
// values inside their columns' ranges (a unit with no health or no launch
// speed, a tower pool of nothing, a battle of no time), unit prototypes of a
// real size and mass, and every model the battle levels draw. One line per
// fault, naming its file and why; empty when the content is whole. Needs the
// rules, the resource catalogue and the prototypes loaded.
std::vector<std::string> battleContentFaults();

} // namespace kv
