/*
 * Gives the two teams, the gizmos and the world their run-time look by writing textures into
 * shared catalogue resources and switching the resource an object is drawn with. loadTeamDressing
 * acquires a tower and a leader texture per team, hands them to resources and notes each of those
 * in g_dressedResources. releaseDressingRecord uses that list to take the pointers back before the
 * textures go, so whatever receives a team texture must be added to it. World graphics work
 * differently: each resource keeps its own texture path and releases by it.
 */
#include "visual/world/TeamDressing.h"

#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/objects/GameObject.h"
#include "foundation/models/ResourceGraphics.h"
#include "foundation/resources/ResourceGroup.h"
#include "foundation/resources/ResourceLayer.h"
#include "foundation/resources/ResourceEntry.h"
#include "visual/resources/UnitResources.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/AppError.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace kv {

namespace {

constexpr int32_t kDressingTexturePack = 2;
const char* const kGizmoNames[GIZMO_COUNT] = {"PointerStart",  "PointerEnd",    "GizmoWheel", "GizmoComponent",
                                              "GizmoParent0",  "GizmoParent1",  "FxParticle", "GizmoComp1"};

// Indexed by team, not by local or opposing side. An empty record has null paths, and releasing it
// releases no texture.
TeamDressingRecord g_teamDressing[2];
// Catalogue models that outlive a battle and were handed a team texture:
// they forget it when it is released, or the next world draws a freed one.
std::vector<ResourceObject*> g_dressedResources;
int32_t g_gizmoHandles[GIZMO_COUNT] = {};
std::set<std::string> g_reportedGizmos;

ResourceObject* dressingResourceNamed(const char* name)
{
    bool found = false;
    const int32_t index = Resources::findByName(name, &found);
    return found ? Resources::get(index) : nullptr;
}

// The texture goes to the resource, not the object, so every object shown with that resource gets
// it. A resource may be listed twice; the second visit at release finds its pointer already
// cleared.
void dressObject(const GameObject* object, void* texture)
{
    if (object == nullptr) {
        return;
    }
    if (ResourceObject* resource = Resources::get(object->shownResourceIndex())) {
        resource->m_texture = texture;
        g_dressedResources.push_back(resource);
    }
}

void releaseDressingRecord(TeamDressingRecord& record)
{
    // Pointers are cleared before the textures are released, so no resource is left with a freed
    // one. Only a resource that still holds one of this record's textures is touched; one that was
    // given another texture since keeps it.
    for (ResourceObject* resource : g_dressedResources) {
        if (resource->m_texture != nullptr &&
            (resource->m_texture == record.tower || resource->m_texture == record.leader)) {
            resource->m_texture = nullptr;
        }
    }
    ResourceGraphics& graphics = ResourceGraphics::get();
    if (record.leaderPath != nullptr) {
        graphics.releaseTextureByName(record.leaderPath);
    }
    if (record.towerPath != nullptr) {
        graphics.releaseTextureByName(record.towerPath);
    }
    // Emptying the record keeps a second release from giving back the same paths twice.
    record = TeamDressingRecord();
}

}  // namespace

// The choice depends on whether the team is the local one, not on its number: with localSide 1,
// team 0 gets towers_01 and team 1 gets towers_00.
const char* teamTowerTexturePath(int32_t team, int32_t localSide)
{
    return team == localSide ? "/gfx/tower/towers_00.png" : "/gfx/tower/towers_01.png";
}

const char* teamLeaderTexturePath(int32_t team, int32_t localSide)
{
    return team == localSide ? "/gfx/tower/leader.png" : "/gfx/tower/leader_01.png";
}

// Has to run after the bow has been dressed, because the big form takes over whatever texture the
// current resource holds. Without a bow or a catalogue entry nothing changes. The team indexes the
// match directly and must be 0 or 1.
void useBigTowerBow(Match& match, int32_t team)
{
    GameObject* bow = match.teams[team].leaders.bow;
    if (bow == nullptr) {
        return;
    }
    bool found = false;
    const int32_t big = Resources::findByName(team == 0 ? "TowerBowBig_0" : "TowerBowBig_1", &found);
    if (!found) {
        return;
    }
    ResourceObject* previous = Resources::get(bow->shownResourceIndex());
    ResourceObject* next = Resources::get(big);
    if (next != nullptr && previous != nullptr) {
        next->m_texture = previous->m_texture;
        // Listed like any dressed resource, so the copied texture pointer is also cleared at
        // release.
        g_dressedResources.push_back(next);
    }
    // Drawn only: the battle switches its stored bow when a leader is hit.
    bow->drawn.resourceIndex = big;
}

void loadTeamDressing(Match& match, int32_t localSide)
{
    for (int32_t t = 0; t < 2; ++t) {
        MatchTeam& team = match.teams[t];
        TeamDressingRecord& record = g_teamDressing[t];
        releaseDressingRecord(record);
        ResourceGraphics& graphics = ResourceGraphics::get();
        record.towerPath = teamTowerTexturePath(t, localSide);
        record.leaderPath = teamLeaderTexturePath(t, localSide);
        record.tower = graphics.acquireTexture(record.towerPath, kDressingTexturePack, 0, 1);
        record.leader = graphics.acquireTexture(record.leaderPath, kDressingTexturePack, 0, 1);
        // The lamp is picked by team number while its texture follows the local side; the tongues
        // below are picked by side instead.
        if (ResourceObject* lamp = dressingResourceNamed(t == 0 ? "Lamp_00" : "Lamp_10")) {
            lamp->m_texture = record.tower;
            g_dressedResources.push_back(lamp);
        }
        dressObject(team.leaders.leader, record.leader);
        dressObject(team.leaders.leader2, record.leader);
        int32_t keyObjects = 0;
        for (const MatchTeam::TowerSlot& slot : team.towerSlots) {
            if (slot.object != nullptr) {
                ++keyObjects;
                // Drawn where its body stands from the first frame on.
                if (auto* physical = static_cast<CompPhysical*>(slot.object->getComponent(CompPhysical::TYPE))) {
                    // The rotation is synced only for a component that already has a body.
                    if (physical->getBody() != nullptr) {
                        physical->syncVisualRotation();
                    }
                }
                dressObject(slot.object, record.tower);
            }
        }
        dressObject(team.leaders.bow, record.tower);
        // Counts the filled tower slots: with three or more the bow keeps its normal form, with
        // two or fewer it is drawn big. This comes after the bow's dressObject, whose texture the
        // big form copies.
        if (keyObjects <= 2) {
            useBigTowerBow(match, t);
        }
        dressObject(team.leaders.bottom, record.tower);
        if (team.leaders.tongue != nullptr && team.leaders.tongue2 != nullptr) {
            const bool own = t == localSide;
            bool found0 = false;
            bool found1 = false;
            const int32_t first = Resources::findByName(own ? "Tongue_00" : "Tongue_10", &found0);
            const int32_t second = Resources::findByName(own ? "Tongue_01" : "Tongue_11", &found1);
            // Both tongues change or neither does, so one missing name cannot leave a mixed pair.
            if (found0 && found1) {
                team.leaders.tongue->drawn.resourceIndex = first;
                team.leaders.tongue2->drawn.resourceIndex = second;
            }
        }
    }
}

void releaseTeamDressing()
{
    releaseDressingRecord(g_teamDressing[0]);
    releaseDressingRecord(g_teamDressing[1]);
    // Cleared last, since both releases above walk this list.
    g_dressedResources.clear();
}

// The mask keeps any number inside the two records: 2 reads team 0 and -1 reads team 1.
const TeamDressingRecord& teamDressing(int32_t team) { return g_teamDressing[team & 1]; }

void loadGizmoResources()
{
    for (int32_t i = 0; i < GIZMO_COUNT; ++i) {
        bool found = false;
        const int32_t index = Resources::findByName(kGizmoNames[i], &found);
        g_gizmoHandles[i] = found ? index : 0;
        if (found) {
            // Called for its loading effect alone; the result is not needed.
            Resources::get(index);
        } else if (g_reportedGizmos.insert(kGizmoNames[i]).second) {
            f::reportErrorDetail("gizmo resource missing from the catalogue", kGizmoNames[i]);
        }
    }
}

void clearGizmoResources()
{
    for (int32_t& g : g_gizmoHandles) {
        g = 0;
    }
}

const int32_t* gizmoResources() { return g_gizmoHandles; }
const char* gizmoResourceName(int32_t i) { return i >= 0 && i < GIZMO_COUNT ? kGizmoNames[i] : ""; }

// Null for a world outside 0..3 is what makes loadWorldGraphics stop after the bridge.
const char* worldGraphicsSetName(int32_t world)
{
    static const char* const kSets[4] = {"2D Jungle", "2D Desert", "2D Ice", "2D Lava"};
    return world >= 0 && world < 4 ? kSets[world] : nullptr;
}

namespace {

void retextureResource(ResourceObject* resource, const std::string& path)
{
    if (resource == nullptr) {
        return;
    }
    ResourceGraphics& graphics = ResourceGraphics::get();
    // The stored path is the resource's claim on its texture: the old one is released by it before
    // the new one is recorded. Setting the same path again releases and acquires once each, so a
    // resource listed in several groups stays balanced.
    if (!resource->m_texturePath.empty()) {
        graphics.releaseTextureByName(resource->m_texturePath.c_str());
    }
    resource->m_texturePath = path;
    resource->m_texture = graphics.acquireTexture(path.c_str(), kDressingTexturePack, 0, 1);
}

}  // namespace

void loadWorldGraphics(int32_t world, int32_t variant)
{
    char name[32];
    char path[64];
    // World 2 with variant 1 gives "Land_02" and "/gfx/world02/bridge1.png".
    std::snprintf(name, sizeof(name), "Land_0%d", world);
    std::snprintf(path, sizeof(path), "/gfx/world0%d/bridge%d.png", world, variant);
    retextureResource(dressingResourceNamed(name), path);
    const char* setName = worldGraphicsSetName(world);
    if (setName == nullptr) {
        return;
    }
    // findLayerGroups falls back to the first layer: only a layer of the name counts.
    bool hasLayer = false;
    for (const ResourceLayer& layer : Resources::getLayers()) {
        hasLayer = hasLayer || layer.m_name == setName;
    }
    const std::vector<ResourceGroup>* groups = hasLayer ? Resources::findLayerGroups(setName) : nullptr;
    if (groups != nullptr) {
        // The buffer can be reused because retextureResource stored its own copy of the bridge
        // path. World 2 with variant 1 now gives "/res/world02/world02_1.png".
        std::snprintf(path, sizeof(path), "/res/world0%d/world0%d_%d.png", world, world, variant);
        for (const ResourceGroup& group : *groups) {
            for (const ResourceEntry& entry : group.m_objects) {
                retextureResource(Resources::get(entry.m_tableIndex), path);
            }
        }
    }
    // Reached even when no layer carries the set's name, so the ramp changes for each world from 0
    // to 3.
    UnitResources::setWorldToonRamp(world, variant);
}

}  // namespace kv
