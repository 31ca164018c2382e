/*
 * Records what a world reports and answers its team queries from plain public fields, so a test
 * can set inputs first and inspect the results afterwards. Binding looks up the named objects and
 * fills both team entries; team queries then copy from those entries. Update, kill and removal
 * callbacks only count or log, and change neither the unit list nor the bound teams.
 */
#pragma once

// A stand-in for the match on the world's side: binds each team's level
// objects by name and keeps a plain unit list, so a loaded world can be
// stepped before the match controller exists.

#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/WorldMatch.h"

#include <string>
#include <vector>

namespace battletest {

class NamedTeamMatch : public kv::WorldMatch {
public:
    kv::Match* getMatch() override { return nullptr; }

    void bindLevelObjects(kv::GameWorld& world) override
    {
        ++binds;
        for (int side = 0; side < 2; ++side) {
            const std::string s = std::to_string(side);
            Team& t = teams[side];
            t.bound = true;
            // Copied at bind time, so a teamLevel set later has no effect until the next bind.
            t.objects.level = teamLevel[side];
            for (int slot = 0; slot < 3; ++slot) {
                // Side digit, then slot digit: side 1, slot 2 looks up "TOWER12".
                kv::GameObject* tower = world.findObject("TOWER" + s + std::to_string(slot));
                // A tower marked removed stays unbound.
                t.objects.towers[slot] =
                    tower != nullptr && (tower->flags & kv::GameObject::FLAG_REMOVING) == 0 ? tower : nullptr;
            }
            t.objects.leader = world.findObject("LEADER" + s);
            // Second leaders are numbered after the first two: side 0 uses "LEADER2", side 1 uses
            // "LEADER3".
            t.objects.secondLeader = world.findObject("LEADER" + std::to_string(side + 2));
            t.objects.bow = world.findObject("BOW" + s);
            t.objects.tongue = world.findObject("TONGUE" + s);
            if (t.objects.bow != nullptr) {
                t.objects.bow->side = static_cast<int8_t>(-6);  // 250
            }
            for (const char* tongue : {"TONGUE0", "TONGUE1"}) {
                if (kv::GameObject* o = world.findObject(tongue)) {
                    o->side = static_cast<int8_t>(-5);  // 251
                }
            }
        }
    }
    bool getTeamObjects(int side, TeamObjects& out) const override
    {
        // Before the first bind, or for a side other than 0 and 1, out is left untouched.
        if (side < 0 || side > 1 || !teams[side].bound) {
            return false;
        }
        out = teams[side].objects;
        return true;
    }
    // Hands out the live list, so units added to it by a test show up through the same pointer.
    const std::vector<kv::GameObject*>* getUnits() const override { return &units; }
    void updateUnits() override { ++unitUpdates; }
    void onUnitKilled(kv::GameObject* unit, kv::GameObject* killer) override { kills.push_back({unit, killer}); }
    void onObjectRemoved(kv::GameObject* object) override { removed.push_back(object); }

    struct Team {
        bool bound = false;
        TeamObjects objects;
    };
    struct Kill {
        kv::GameObject* unit;
        kv::GameObject* killer;
    };
    int32_t teamLevel[2] = {0, 0};
    Team teams[2];
    std::vector<kv::GameObject*> units;
    std::vector<Kill> kills;
    std::vector<kv::GameObject*> removed;
    int binds = 0;
    int unitUpdates = 0;
};

} // namespace battletest
