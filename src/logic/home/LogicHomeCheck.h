#pragma once

#include <cstdint>
#include <string>

class LogicHome;
class LogicJSONObject;

// Why a saved home or a home byte stream was refused: the field and the
// reason, for the caller's log and message.
struct LogicHomeRefusal {
    std::string field;
    std::string reason;

    bool refused() const { return !reason.empty(); }
    std::string text() const { return field + ": " + reason; }
};

namespace LogicHomeCheck {

// The shape of a saved home: every known field of the wrong type, and every
// card (deck and collection) whose id is outside the unit table or whose
// level, count or score is outside its range, is a refusal. False with the
// first refusal found.
bool checkJSON(const LogicJSONObject* object, LogicHomeRefusal& refusal);

// The cards a home holds, however it was read: ids in the unit table,
// levels within the rarity's levels, no negative count, score or new
// count, and no card twice (deck and collection together).
bool checkCards(const LogicHome& home, LogicHomeRefusal& refusal);

} // namespace LogicHomeCheck
