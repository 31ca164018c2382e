/*
 * Looks through the battle data for values no battle could be played on, and gathers the faults
 * instead of stopping at the first. One list of messages passes through three checks in turn: rule
 * values, unit prototypes, then the model files of the two battle layers. The checks only append
 * to the list, so it is still empty at the end when all three found nothing. The first two look at
 * data already in memory, while the last one reads files from the pack.
 */
#include "battle/runner/ContentCheck.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

constexpr const char* kRulesFile = "/logic/settings.json";
constexpr const char* kPrototypeFile = "/world/level/assets.bin";
// The catalogue layers the battle levels and towers draw from.
constexpr int kLevelLayer = 0;
constexpr int kTowerLayer = 1;

std::string number(double value)
{
    // %g keeps six significant digits, so even a long result such as -1.79769e+308 fits in the 32
    // bytes.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void rulesAbove(std::vector<std::string>& faults, const char* column, double value, double least)
{
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // reported too; value <= least would let it through.
    if (!(value > least)) {
        faults.push_back(std::string(kRulesFile) + ": " + column + " " + number(value) + " is not above " +
                         number(least));
    }
}

// With strictly set the value has to be above least, otherwise it may equal it: a damage of 0
// passes, a health of 0 does not. As in rulesAbove, the negated comparisons also catch a NaN.
void unitAtLeast(std::vector<std::string>& faults, int32_t type, const UnitConfig& unit, const char* column,
                 double value, double least, bool strictly)
{
    if (strictly ? !(value > least) : !(value >= least)) {
        faults.push_back(std::string(kRulesFile) + ": Units[" + std::to_string(type) + "] (" + unit.m_name.c_str() +
                         ") " + column + " " + number(value) + (strictly ? " is not above " : " is below ") +
                         number(least));
    }
}

void checkRules(std::vector<std::string>& faults)
{
    rulesAbove(faults, "Match/PlayTimeSeconds", BattleConfig::getPlayTimeSeconds(), 0);
    rulesAbove(faults, "Player/Mana/Slots", BattleConfig::getManaSlots(), 0);
    rulesAbove(faults, "Player/Mana/AddPerTick", BattleConfig::getManaAddPerTick(), 0);
    rulesAbove(faults, "Player/Mana/Total", BattleConfig::getManaTotal(), 0);
    rulesAbove(faults, "Player/Game/TowerHealth", BattleConfig::getTowerHealth(), 0);
    for (int32_t type = 0; type < BattleConfig::UNIT_COUNT; ++type) {
        const UnitConfig& unit = BattleConfig::getUnit(type);
        // Slots that no unit was loaded into are skipped, as their fields would only give false
        // faults.
        if (unit.m_loaded == 0) {
            continue;
        }
        // The level stats are kept 4096 times the file's values.
        const UnitLevelStats& base = unit.m_levels[BattleConfig::BASE_LEVEL_SLOT];
        constexpr double kStatScale = 4096.0;
        // Dividing by the scale makes the message show the number as the file has it: a stored
        // 2048 is reported as 0.5. Only the base level slot is checked here.
        unitAtLeast(faults, type, unit, "Levels/Health", base.m_health / kStatScale, 0, true);
        unitAtLeast(faults, type, unit, "Levels/DamageTower", base.m_damageTower / kStatScale, 0, false);
        unitAtLeast(faults, type, unit, "Levels/DamageUnit", base.m_damageUnit / kStatScale, 0, false);
        unitAtLeast(faults, type, unit, "Levels/DamageArea", base.m_damageArea / kStatScale, 0, false);
        unitAtLeast(faults, type, unit, "Damage/HitInterval", unit.m_hitInterval, 0, true);
        unitAtLeast(faults, type, unit, "Sling/MinVelocity", unit.m_slingMinVelocity, 0, true);
        // The lower bound is the unit's own minimum, so equal minimum and maximum speeds are
        // accepted.
        unitAtLeast(faults, type, unit, "Sling/MaxVelocity", unit.m_slingMaxVelocity, unit.m_slingMinVelocity, false);
        unitAtLeast(faults, type, unit, "Sling/TrajectorySecs", unit.m_slingTrajectorySecs, 0, true);
        unitAtLeast(faults, type, unit, "Meta/ManaCostSlots", unit.m_manaCostSlots, 0, false);
        // A card dearer than the whole bar could never be paid for: with 10 slots, a cost of 10
        // passes and 11 is a fault.
        if (unit.m_manaCostSlots > BattleConfig::getManaSlots()) {
            faults.push_back(std::string(kRulesFile) + ": Units[" + std::to_string(type) + "] (" +
                             unit.m_name.c_str() + ") Meta/ManaCostSlots " + std::to_string(unit.m_manaCostSlots) +
                             " is more than the mana bar holds");
        }
    }
}

void checkPrototypes(std::vector<std::string>& faults)
{
    for (int32_t type = 0; type < PrototypeCatalogue::UNIT_SLOTS; ++type) {
        const GameObject* prototype = prototypeCatalogue().unitPrototype(type);
        // An empty slot is not a fault; only prototypes that exist are measured.
        if (prototype == nullptr) {
            continue;
        }
        const std::string where = std::string(kPrototypeFile) + ": UNIT" + std::to_string(type) + " ";
        const float* scale = prototype->initialTransform.scale;
        if (!(scale[0] > 0.0f) || !(scale[1] > 0.0f) || !std::isfinite(scale[0]) || !std::isfinite(scale[1])) {
            faults.push_back(where + "scale " + number(scale[0]) + " is not above 0");
        }
        if (const Component* physical = prototype->getComponent(CompPhysical::TYPE)) {
            // The density is kept as a raw 32-bit word, so its bits are copied into a float.
            // Converting the integer would give a different number, and memcpy avoids reading it
            // through a pointer of the wrong type.
            const uint32_t bits = physical->savedWord(2);
            float density = 0.0f;
            std::memcpy(&density, &bits, sizeof density);
            if (!(density > 0.0f) || !std::isfinite(density)) {
                faults.push_back(where + "mass " + number(density) + " is not above 0");
            }
        }
    }
}

void checkLevelModels(std::vector<std::string>& faults)
{
    for (int32_t i = 0; i < Resources::getCount(); ++i) {
        const ResourceObject* object = Resources::get(i);
        // Objects without a model path, and those on other layers, are left out, so a missing
        // model there does not stop a battle.
        if (object == nullptr || object->m_modelPath.empty() ||
            (object->m_layerIndex != kLevelLayer && object->m_layerIndex != kTowerLayer)) {
            continue;
        }
        uint32_t length = 0;
        std::string reason;
        // The model is read in full only to learn whether it is there and has any bytes; its
        // contents are dropped at once. A file of length 0 counts as missing, and then the reason
        // may be empty, which the message allows for.
        uint8_t* bytes = f::ResourcePack::readWhole(object->m_modelPath.c_str(), 0, 0, length, reason);
        delete[] bytes;
        if (bytes == nullptr || length == 0) {
            faults.push_back(object->m_modelPath + ": the model of " + object->m_name + " is missing" +
                             (reason.empty() ? std::string() : " (" + reason + ")"));
        }
    }
}

} // namespace

std::vector<std::string> battleContentFaults()
{
    std::vector<std::string> faults;
    checkRules(faults);
    checkPrototypes(faults);
    checkLevelModels(faults);
    return faults;
}

} // namespace kv
