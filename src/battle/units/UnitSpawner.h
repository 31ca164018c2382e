#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class GameObject;
class Match;
class PrototypeCatalogue;

// Makes units from their prototypes into the match's unit list: the copy
// of the prototype's components, the body placed and launched, the unit
// id, and the parts joined to a multi-body unit. What cannot be made is
// reported (reports()) and nothing spawns.
class UnitSpawner {
public:
    static constexpr size_t MAX_REPORTS = 64;

    // Prototypes from the catalogue given, or the process-wide one.
    explicit UnitSpawner(const PrototypeCatalogue* catalogue = nullptr);

    // The unit prototype of unitType, spawned without a parent.
    GameObject* spawnUnitType(Match& match, int side, int unitType, int level, int32_t x, int32_t y, int32_t vx,
                              int32_t vy, int32_t angle);
    // An item prototype spawned as unitType (angle 0, no parent).
    GameObject* spawnItem(Match& match, int item, int side, int unitType, int level, int32_t x, int32_t y,
                          int32_t vx, int32_t vy);
    // One unit from a prototype with its joined parts; parent null makes the
    // unit the parent of its own parts.
    GameObject* spawnUnit(Match& match, int side, int unitType, int level, const GameObject* prototype,
                          GameObject* parent, int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t angle);

    void report(const std::string& text);
    // The latest reports (at most MAX_REPORTS) and how many were made.
    const std::vector<std::string>& reports() const { return m_reports; }
    int32_t reportCount() const { return m_reportCount; }

    const PrototypeCatalogue& catalogue() const;

private:
    GameObject* createUnit(Match& match, int side, int unitType, int level, const GameObject& prototype, int32_t x,
                           int32_t y, int32_t vx, int32_t vy, int32_t angle);
    void spawnParts(Match& match, GameObject* head, const GameObject& prototype, GameObject* parent, int side,
                    int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t angle);

    const PrototypeCatalogue* m_catalogue;
    std::vector<std::string> m_reports;
    int32_t m_reportCount = 0;
};

} // namespace kv
