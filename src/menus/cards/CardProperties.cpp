/*
 * Fills the numbered property rows of a card from unit configuration, level statistics and the
 * saved component data of battle prototypes. buildProperties picks the stats that apply and hands
 * them in display order to setNumberRow and setTextRow; a row that was drawn moves the shared
 * index on, and a skipped one leaves its slot to the next. A last pass over the slots hides the
 * unused ones and sets the backgrounds. The info button runs the same builder on a cloned panel to
 * show the spawned unit in a tooltip, relying on the spawned unit remembered by the card's own
 * build.
 */
#include "menus/cards/CardProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "battle/common/BattleStats.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompExplosive.h"
#include "battle/components/types/CompFighter.h"
#include "battle/components/types/CompSnatcher.h"
#include "battle/components/types/CompUnitEmitter.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "physics/common/b2Fixed.h"
#include "screens/ScreenServices.h"
#include "screens/ToolTip.h"
#include "screens/main/MainNodes.h"

namespace kv {

// Maps a property name to its icon frame and text index. The names are also compared literally in
// valueText, isTickName and setTextRow, so a renamed key has to change there too.
const std::map<std::string, CardPropertyName> g_cardPropertyNames = {
    {"Explosion Force", {374, 467}},     {"Hit Force", {380, 468}},        {"Mass", {377, 469}},
    {"Size", {372, 460}},                {"Hitpoints", {381, 455}},        {"Tower Damage (crit)", {366, 458}},
    {"Clone Damage", {365, 470}},        {"Clone Damage (dps)", {365, 471}}, {"Area Damage", {389, 456}},
    {"Area Damage (dps)", {389, 457}},   {"Slinged Hit Damage", {370, 472}}, {"Stomp Damage", {367, 473}},
    {"Count", {386, 461}},               {"Lifetime", {384, 464}},         {"Sling Distance", {371, 474}},
    {"Speed", {368, 454}},               {"Doggo Level", {385, 475}},      {"Bomb Bird Level", {388, 476}},
    {"Bomb Level", {387, 477}},          {"Mini Bomb Level", {387, 465}},  {"Lift Force", {378, 478}},
    {"Push Force", {376, 479}},          {"Hit Speed", {379, 459}},        {"Spawn Speed", {369, 462}},
    {"Pull Force", {378, 466}},          {"Freeze time", {384, 1850}},
};

// Keyed by the owning unit, not the spawned one. Without an entry here the owner gets no level
// row, and onInfoButton does nothing.
const std::map<int32_t, std::string> g_spawnedUnitLevelNames = {
    {5, "Mini Bomb Level"}, {8, "Mini Bomb Level"}, {9, "Doggo Level"},      {10, "Bomb Level"},
    {12, "Doggo Level"},    {23, "Doggo Level"},    {30, "Bomb Level"},      {37, "Bomb Bird Level"},
    {42, "Mini Bomb Level"}, {64, "Mini Bomb Level"},
};

// "None" is a marker, not a display word: setTextRow leaves the Speed row out when it meets it.
const std::map<int32_t, std::string> g_unitSpeedNames = {{0, "Slow"}, {1, "Medium"}, {2, "Fast"}, {3, "None"}};

const std::map<int32_t, std::string> g_unitMovementNames = {
    {0, "Walking"}, {1, "Flying"}, {2, "Projectile"}, {3, "Rolling"}, {4, "Floating"}};

namespace {

// Component types of the prototypes read here.
constexpr int32_t kExplosive = 9;
constexpr int32_t kEmitter = 14;
constexpr int32_t kFighter = 33;
constexpr int32_t kSnatcher = 36;

bool listed(std::initializer_list<int32_t> types, int32_t type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Returns a key of g_unitMovementNames. Types in no list count as 2, Projectile, so a new walking
// or flying unit has to be added to its list.
int32_t movementClass(int32_t type)
{
    if (listed({0, 2, 5, 11, 13, 16, 17, 23, 24, 26, 30, 49, 58, 60, 62}, type)) {
        return 0;
    }
    if (listed({4, 10, 20, 36, 37, 38, 40, 64, 66}, type)) {
        return 1;
    }
    if (type == 18) {
        return 3;
    }
    if (listed({12, 14, 29, 35, 42, 61}, type)) {
        return 4;
    }
    return 2;
}

// Returns a key of g_unitSpeedNames. Types in no list get 3, which removes their Speed row.
int32_t speedClass(int32_t type)
{
    if (listed({2, 4, 5, 10, 13, 24, 26, 36, 40, 49, 58, 60, 64, 66}, type)) {
        return 0;
    }
    if (listed({0, 9, 11, 17, 23, 37}, type)) {
        return 1;
    }
    if (listed({7, 16, 18, 20, 30, 38, 62}, type)) {
        return 2;
    }
    return 3;
}

std::string propertyText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

std::string nameText(const std::string& name)
{
    const auto it = g_cardPropertyNames.find(name);
    // Names outside the table are looked up by the name itself instead of by index.
    if (it != g_cardPropertyNames.end()) {
        return f::Ui::parseRichText(propertyText(it->second.text));
    }
    return Localization::getText(name.c_str());
}

float textWidth(const f::UINode* node)
{
    const auto* text = dynamic_cast<const f::UINodeItemText*>(node);
    return text != nullptr ? text->getTextWidth() : 0.0f;
}

// shown(f): the configured value (stored x 4096) in tenths.
int32_t shown(int32_t field) { return (field >> 12) / 10; }
int32_t fixedOf(float v) { return b2Fixed::fromFloat(v).raw(); }
// Multiplies two fixed-point numbers and drops the fraction. Shifting both by 8 first keeps
// moderate products within 32 bits: raw 65536 and 327680 become 256 and 1280, whose product 327680
// shifted by 16 gives 5.
int32_t fixedProduct(int32_t p, int32_t a) { return ((p >> 8) * (a >> 8)) >> 16; }

// A saved word of the prototype's component of that type (null: none).
const uint32_t* savedWords(const GameObject* prototype, int32_t type)
{
    // A missing prototype and a missing component both end as null, so callers need a single test
    // to skip the row.
    const Component* component = prototype != nullptr ? prototype->getComponent(type) : nullptr;
    return component != nullptr ? static_cast<const uint32_t*>(component->getSavedData()) : nullptr;
}

float wordFloat(const uint32_t* words, int32_t index)
{
    float value = 0.0f;
    // The saved words mix integers and floats; copying the bytes reads the float's bits without
    // breaking the aliasing rules.
    std::memcpy(&value, &words[index], sizeof(value));
    return value;
}

const GameObject* prototypeOf(int32_t type)
{
    // The range test comes before the catalogue lookup, so an id outside its slots yields null.
    return type >= 0 && type < PrototypeCatalogue::UNIT_SLOTS ? prototypeCatalogue().unitPrototype(type) : nullptr;
}

// The summed outline area of the prototype's resource at its scale, x 100
// x its body's density.
float prototypeMass(const GameObject* prototype)
{
    // The prototype must not be null here; buildProperties tests it before calling.
    const auto* physical = dynamic_cast<const CompPhysical*>(prototype->getComponent(CompPhysical::TYPE));
    const ResourceObject* resource = Resources::get(prototype->resourceIndex);
    if (physical == nullptr || resource == nullptr) {
        // A zero mass makes setNumberRow drop the Mass row.
        return 0.0f;
    }
    float area = 0.0f;
    for (int32_t list = 0; list < ResourceObject::OUTLINE_LISTS; ++list) {
        for (const ShapeOutline& outline : resource->getOutlines(list)) {
            // Works on a copy because scaling changes the outline, and the resource's own outlines
            // must keep their size.
            ShapeOutline scaled(outline);
            scaled.scale(prototype->transform.scale[0], prototype->transform.scale[1]);
            area += scaled.area();
        }
    }
    return area * 100.0f * physical->saved().density;
}

}  // namespace

// movementClass returns 0 to 4 and the map holds all five keys, so at() does not throw; a new
// class needs its entry in the map.
const std::string& getUnitMovementName(int32_t unitType) { return g_unitMovementNames.at(movementClass(unitType)); }

const std::string& getUnitSpeedName(int32_t unitType) { return g_unitSpeedNames.at(speedClass(unitType)); }

std::string getUnitSlingDistanceText(int32_t unitType)
{
    const float velocity = BattleConfig::getUnit(unitType).m_slingMaxVelocity;
    // The velocity decides just for types in none of the lists below, which override it. A
    // velocity of 8 gives 483, but for type 7 the result is 1754.
    int32_t index = velocity > 10.0f ? 1795 : velocity > 7.0f ? 483 : 1796;
    if (listed({0, 8, 14, 19, 36, 40, 59, 61}, unitType)) {
        index = 483;
    } else if (listed({1, 7, 20, 43, 56}, unitType)) {
        index = 1754;
    } else if (listed({2, 5, 26, 49, 58, 60}, unitType)) {
        index = 1796;
    } else if (listed({3, 23, 27, 44}, unitType)) {
        index = 1795;
    }
    return propertyText(index);
}

namespace cardprops {

// These values are counted in ticks, 60 to the second, and are printed as seconds instead of
// grouped numbers.
bool isTickName(const std::string& name)
{
    return name == "Lifetime" || name == "Hit Speed" || name == "Spawn Speed" || name == "Freeze time";
}

std::string valueText(const std::string& name, int32_t current, int32_t next, float x, const int32_t* interval)
{
    // Blends from current at x = 0 to next at x = 1 and rounds by adding a half: 100 and 110 at x
    // = 0.5 give 105.5, cut to 105.
    const int32_t v = static_cast<int32_t>((1.0f - x) * static_cast<float>(current) + x * static_cast<float>(next) + 0.5f);
    if (isTickName(name)) {
        // Whole seconds, then tenths at six ticks each, without rounding: 100 ticks leave 40 after
        // one second, 40 / 6 is 6, and the text is "1.6 s".
        return std::to_string(v / 60) + "." + std::to_string((v % 60) / 6) + " s";
    }
    std::string out = groupedNumberText(v);
    // A missing or zero interval leaves the plain number and avoids a division by zero.
    if ((name == "Clone Damage (dps)" || name == "Area Damage (dps)") && interval != nullptr && *interval > 0) {
        // The interval is turned from ticks into seconds: 25 damage every 40 ticks is 25 / 0.667,
        // shown as 37.
        const int32_t dps = static_cast<int32_t>(static_cast<float>(v) / (static_cast<float>(*interval) * 0.016666668f));
        out = f::Ui::parseRichText(out + "  ([Cb]" + std::to_string(dps) + "[C1])");
    } else if (name == "Tower Damage (crit)") {
        // The addition in brackets is half the value, rounded down: 125 is followed by +62.
        out = f::Ui::parseRichText(out + "  ([Cc]+" + std::to_string(v / 2) + "[C1])");
    }
    return out;
}

int32_t increment(int32_t current, int32_t next, float x)
{
    // What is still to be gained at this progress, so it shrinks as valueText grows: 100 to 110 at
    // x = 0.5 leaves 5 beside a value of 105.
    return static_cast<int32_t>(static_cast<float>(next - current) * (1.0f - x) + 0.5f);
}

std::string incrementText(const std::string& name, int32_t delta)
{
    if (isTickName(name)) {
        return "+0." + std::to_string((delta % 60) / 6) + " s";
    }
    return "+" + groupedNumberText(delta);
}

std::string wordText(const std::string& word)
{
    static const std::map<std::string, int32_t> indices = {{"Fast", 486},    {"Slow", 487},     {"Medium", 483},
                                                           {"Walking", 490}, {"Rolling", 492},  {"Flying", 491},
                                                           {"Projectile", 489}, {"Floating", 493}};
    const auto it = indices.find(word);
    // Unlisted words come back unchanged; the sling distance relies on this, since its text is
    // already localised when it arrives.
    return it != indices.end() ? propertyText(it->second) : word;
}

int32_t movementIcon(const std::string& word)
{
    static const std::map<std::string, int32_t> icons = {
        {"Walking", 364}, {"Rolling", 373}, {"Flying", 382}, {"Projectile", 375}, {"Floating", 383}};
    const auto it = icons.find(word);
    // The -1 for an unknown word is a frame that setSpriteFrame ignores.
    return it != icons.end() ? it->second : -1;
}

void setSpriteFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node); sprite != nullptr && frame >= 0) {
        sprite->frame = frame;
    }
}

f::UINode* rowNode(f::UINode* container, int32_t n)
{
    if (container == nullptr) {
        return nullptr;
    }
    // Rows are numbered from zero, so the first is PROP0.
    const std::string name = "PROP" + std::to_string(n);
    return container->findChild(name.c_str(), false);
}

}  // namespace cardprops

// Draws one numeric row and reports how: 0 when the slot stays free, 1 for a plain row, 2 for one
// with a visible increment. The caller uses this to advance and to choose the background.
int32_t StateMenuCardInfo::setNumberRow(int32_t n, f::UINode* container, const std::string& name, int32_t current,
                                        int32_t next, bool infoButton, const int32_t* interval, float x)
{
    // Zero stands for a stat the unit does not have, so callers can pass it without a test of
    // their own. This applies even if next is not zero.
    if (current == 0) {
        return 0;
    }
    f::UINode* row = cardprops::rowNode(container, n);
    if (row == nullptr) {
        return 0;
    }
    f::UINode::setShown(row, true);
    f::UINode* value = row->findChild("VALUE", false);
    f::UINode* add = row->findChild("ADD", false);
    mainnodes::setText(row->findChild("NAME", false), nameText(name));
    mainnodes::setText(value, cardprops::valueText(name, current, next, x, interval));
    // Measured after the text is set, because the increment is placed by the width of the new
    // number.
    const float width = textWidth(value);
    const int32_t delta = cardprops::increment(current, next, x);
    if (add != nullptr) {
        if (delta == 0) {
            f::UINode::setShown(add, false);
        } else {
            mainnodes::setText(add, cardprops::incrementText(name, delta));
            f::UINode::setShown(add, true);
            if (value != nullptr) {
                // Half the value's box is taken off its x, then the number's width and half the
                // increment's width are added. With x 100, box 80 and texts 30 and 20 wide this is
                // 100 - 40 + 30 + 10 = 100.
                add->x = value->x + width + (textWidth(add) - value->w) / 2.0f;
            }
            // Sounds during a running raise while this row still has something to gain; it stops
            // once the increment rounds to zero.
            if (x > 0.0f) {
                screenServices().playSound(cardprops::RaiseSound, 1.0f);
            }
        }
    }
    const auto named = g_cardPropertyNames.find(name);
    if (named != g_cardPropertyNames.end()) {
        cardprops::setSpriteFrame(row->findChild("ICON", false), named->second.icon);
    }
    if (f::UINode* info = row->findChild("INFO_BUTTON", false)) {
        f::UINode::setShown(info, infoButton);
        if (infoButton) {
            bindUIFunctor(info, this, &StateMenuCardInfo::onInfoButton);
        }
    }
    return add != nullptr && delta != 0 ? 2 : 1;
}

// Draws a row whose value is a word. False means that the slot was not used up, and the caller
// keeps the same index for its next row.
bool StateMenuCardInfo::setTextRow(int32_t n, f::UINode* container, const std::string& name, int32_t unit)
{
    if (name != "Type" && name != "Speed" && name != "Sling Distance") {
        return false;
    }
    f::UINode* row = cardprops::rowNode(container, n);
    if (row == nullptr) {
        return false;
    }
    f::UINode::setShown(row, true);
    mainnodes::setText(row->findChild("NAME", false),
                       name == "Type" ? propertyText(cardprops::TypeText) : nameText(name));
    std::string word;
    if (name == "Type") {
        word = getUnitMovementName(unit);
    } else if (name == "Speed") {
        word = getUnitSpeedName(unit);
        // The slot was already made visible above; since false does not advance the index, it is
        // refilled by the next row or hidden by the last pass.
        if (word == "None") {
            return false;
        }
    } else {
        word = getUnitSlingDistanceText(unit);
    }
    f::UINode::setShown(row->findChild("ADD", false), false);
    const auto named = g_cardPropertyNames.find(name);
    // "Type" has no table entry, so its icon is chosen from the movement word below; the other two
    // names take theirs from the table.
    int32_t icon = named != g_cardPropertyNames.end() ? named->second.icon : -1;
    if (icon < 0) {
        icon = cardprops::movementIcon(word);
    }
    mainnodes::setText(row->findChild("VALUE", false), cardprops::wordText(word));
    if (icon > 0) {
        cardprops::setSpriteFrame(row->findChild("ICON", false), icon);
    }
    f::UINode::setShown(row->findChild("INFO_BUTTON", false), false);
    return true;
}

// Mode 0 lists the full card, mode 1 keeps mostly rows that differ between level and level + step,
// and mode 2 serves the tooltip of a spawned unit. Returns the number of rows used.
int32_t StateMenuCardInfo::buildProperties(f::UINode* container, int32_t unit, int32_t level, int32_t step, int32_t mode,
                                           float progress)
{
    // Holds the result per slot: 0 hidden, 1 plain, 2 with an increment. The last pass reads it
    // for visibility and background.
    int32_t marks[cardprops::RowCount] = {};
    int32_t n = 0;
    m_infoRow = -1;
    // Unit ids come from the server as well: one outside the table, or one
    // the loaded rules hold no record of, shows no rows (never a list of zeros).
    const int32_t u = unit == 23 ? 17 : unit == 40 ? 36 : unit;
    // The range test must stay first, as it guards the table access that follows.
    const bool known = unit >= 0 && unit < BattleConfig::UNIT_COUNT && BattleConfig::getUnit(u).m_loaded != 0;
    // Advances the index for drawn rows alone, which closes the gaps left by skipped stats; the
    // bound protects the marks array.
    auto take = [&](int32_t result) {
        if (result >= 1) {
            if (n < cardprops::RowCount) {
                marks[n] = result;
            }
            ++n;
        }
    };
    if (known) {
        m_rarity = BattleConfig::getUnit(u).m_rarity;
        const UnitConfig& r = BattleConfig::getUnit(u);
        // Unit 17 takes its stomp damage from the record of unit 23, the id that is mapped to 17
        // above.
        const int32_t stompUnit = u == 17 ? 23 : u;
        const int32_t l = level;
        // Levels stop at 24: level 23 with a step of 3 compares with 24, and at level 24 both
        // sides are equal, so no increments appear.
        const int32_t l2 = std::min(level + step, 24);
        const UnitLevelStats& s = BattleConfig::getUnitLevelStats(u, l);
        const UnitLevelStats& s2 = BattleConfig::getUnitLevelStats(u, l2);
        const UnitLevelStats& t = BattleConfig::getUnitLevelStats(stompUnit, l);
        const UnitLevelStats& t2 = BattleConfig::getUnitLevelStats(stompUnit, l2);
        // The forces below grow with this slot, whereas the mass grows with the level itself.
        const int32_t a = BattleConfig::getLevelSlot(u, l);
        const int32_t a2 = BattleConfig::getLevelSlot(u, l2);
        const float x = std::clamp(progress, 0.0f, 1.0f);
        const bool all = mode != 1;
        const GameObject* p = prototypeOf(u);
        const uint16_t protoFlags = p != nullptr ? p->levelFlags : 0;
        // Passes the index at the moment of the call, so the order of the calls below is the order
        // on screen.
        auto row = [&](const char* name, int32_t b, int32_t c, const int32_t* interval = nullptr) {
            take(setNumberRow(n, container, name, b, c, false, interval, x));
        };

        if (r.m_type != 2 && u != 9 && u != 11 && (protoFlags & 0x40) == 0 && (all || s.m_health != s2.m_health)) {
            // The helper cuts the fixed-point fraction and then the last digit: a configured 1259
            // is shown as 125.
            row("Hitpoints", shown(s.m_health), shown(s2.m_health));
        }
        if (u != 37 && (all || s.m_damageTower != s2.m_damageTower)) {
            row("Tower Damage (crit)", shown(s.m_damageTower), shown(s2.m_damageTower));
        }
        // Zero means no repeated attack. It then selects the names without "(dps)" and makes the
        // Hit Speed row vanish, since its value is zero.
        const int32_t h = r.m_hitInterval >= 1 && r.m_attackRate > 0.0f && (protoFlags & 0x20) == 0 ? r.m_hitInterval : 0;
        // Units without ordinary damage show their special damage under the same row name.
        const bool special = s.m_damageUnit == 0 && s.m_damageSpecial > 0;
        const char* damageName = h >= 1 ? "Clone Damage (dps)" : "Clone Damage";
        // Remembered to tell whether a damage row was really drawn; apart from unit 24, Hit Speed
        // appears just after such a row.
        const int32_t before = n;
        if (all) {
            if (special) {
                row(damageName, shown(s.m_damageSpecial), shown(s2.m_damageSpecial), &h);
            } else {
                row(damageName, shown(s.m_damageUnit), shown(s2.m_damageUnit), &h);
            }
        } else if (special && s.m_damageSpecial != s2.m_damageSpecial) {
            row(damageName, shown(s.m_damageSpecial), shown(s2.m_damageSpecial), &h);
        } else if (s.m_damageUnit != s2.m_damageUnit) {
            row(damageName, shown(s.m_damageUnit), shown(s2.m_damageUnit), &h);
        }
        if (all && (n > before || u == 24)) {
            row("Hit Speed", h, h);
        }
        // Units 21 and 39 are rated per 30 ticks, so 40 area damage reads as 80 per second. The
        // interval counts only when the row carries the "(dps)" name.
        const int32_t areaInterval = u == 21 || u == 39 ? 30 : h;
        if (all || s.m_damageArea != s2.m_damageArea) {
            row(h >= 1 ? "Area Damage (dps)" : "Area Damage", shown(s.m_damageArea), shown(s2.m_damageArea),
                &areaInterval);
        }
        if (s.m_damageUnitCritical > 0 && (all || s.m_damageUnitCritical != s2.m_damageUnitCritical)) {
            row("Slinged Hit Damage", shown(s.m_damageUnitCritical), shown(s2.m_damageUnitCritical));
        }
        if (t.m_damageStomp >= 1 && !(mode == 2 && u == 17) && (all || t.m_damageStomp != t2.m_damageStomp)) {
            row("Stomp Damage", shown(t.m_damageStomp), shown(t2.m_damageStomp));
        }
        if (u != 9 && (all || l2 != l) && p != nullptr) {
            const float mass = prototypeMass(p);
            // Five percent more per level, compounded and cut to a whole number: a mass of 200 at
            // level 2 gives 220.
            row("Mass", static_cast<int32_t>(mass * std::pow(1.05f, static_cast<float>(l))),
                static_cast<int32_t>(mass * std::pow(1.05f, static_cast<float>(l2))));
        }
        // The growth factor of 1.05 per slot in fixed point, one for each of the two levels, used
        // by the force rows below.
        const int32_t pf = fixedOf(std::pow(1.05f, static_cast<float>(a)));
        const int32_t pf2 = fixedOf(std::pow(1.05f, static_cast<float>(a2)));
        if (r.m_type != 2) {
            if (r.m_hitDamageImpulse > 0.0f && (all || l2 != l)) {
                const int32_t force = fixedOf(r.m_hitDamageImpulse * 5.0f);
                row("Hit Force", fixedProduct(pf, force), fixedProduct(pf2, force));
            }
            if (mode == 0 || l2 != l) {
                // A second source for the hit force, read from the fighter component. The tooltip
                // passes a step of 0 in mode 2, so it is left out there.
                if (const uint32_t* fighter = savedWords(p, kFighter)) {
                    const int32_t force = fixedOf(wordFloat(fighter, CompFighter::STRIKE_STRENGTH) * 12.0f);
                    if (force >= 1) {
                        row("Hit Force", fixedProduct(pf, force), fixedProduct(pf2, force));
                    }
                }
                if (u == 13) {
                    // The same arithmetic as fixedProduct with a factor of 300, as 76800 is 300 x
                    // 256: a raw factor of 65536 gives 300.
                    row("Push Force", ((pf >> 8) * 76800) >> 16, ((pf2 >> 8) * 76800) >> 16);
                }
            }
        }
        if (all || l2 != l) {
            const uint32_t* explosive = savedWords(p, kExplosive);
            // Unit 36 has its explosion values read from the prototype of unit 28 when its own has
            // no explosive component, together with a fixed hit speed of 100 ticks.
            if (explosive == nullptr && u == 36) {
                if (const uint32_t* borrowed = savedWords(prototypeOf(28), kExplosive)) {
                    const float g = wordFloat(borrowed, CompExplosive::FORCE);
                    if (g > 0.0f) {
                        const int32_t force = fixedOf(g * 10.0f);
                        row("Explosion Force", fixedProduct(pf, force), fixedProduct(pf2, force));
                        row("Hit Speed", 100, 100);
                    }
                }
            } else if (explosive != nullptr && u != 9 && u != 23) {
                const float g = wordFloat(explosive, CompExplosive::FORCE);
                if (g > 0.0f) {
                    const int32_t force = fixedOf(g * 10.0f);
                    row("Explosion Force", fixedProduct(pf, force), fixedProduct(pf2, force));
                }
            }
            if (const uint32_t* snatcher = savedWords(p, kSnatcher)) {
                const float e = wordFloat(snatcher, CompSnatcher::PULL_FORCE) * 20.0f;
                row("Lift Force", static_cast<int32_t>(e * std::pow(1.05f, static_cast<float>(a))),
                    static_cast<int32_t>(e * std::pow(1.05f, static_cast<float>(a2))));
            }
            if (u == 29) {
                row("Pull Force", static_cast<int32_t>(std::pow(1.05f, static_cast<float>(a)) * 400.0f),
                    static_cast<int32_t>(std::pow(1.05f, static_cast<float>(a2)) * 400.0f));
            }
        }
        // These two get their duration from getUnitEffectTicks, not from health loss; both row
        // names are tick names and print as seconds.
        if (u == 43 || u == 26) {
            const int32_t life = getUnitEffectTicks(u, l);
            const int32_t life2 = getUnitEffectTicks(u, l2);
            if (mode == 0 || life != life2) {
                row(u == 43 ? "Lifetime" : "Freeze time", life, life2);
            }
        }
        // A unit that loses no health has no lifetime (the division would be by 0).
        if (listed({6, 8, 12, 14, 19, 20, 21, 25, 27, 29, 35, 36, 37, 38, 39, 42, 44, 55, 59, 61}, u) &&
            s.m_healthLossPerTick > 0 && s2.m_healthLossPerTick > 0) {
            // Health divided by the loss per tick gives ticks: 3000 with a loss of 10 lasts 300
            // ticks, shown as "5.0 s".
            const int32_t life = static_cast<int32_t>(static_cast<float>(s.m_health) / static_cast<float>(s.m_healthLossPerTick));
            const int32_t life2 =
                static_cast<int32_t>(static_cast<float>(s2.m_health) / static_cast<float>(s2.m_healthLossPerTick));
            if (all || life != life2) {
                row("Lifetime", life, life2);
            }
        }
        // The tooltip build must not touch m_spawned, which still describes the card underneath
        // and its info button.
        if (mode != 2) {
            // Cleared first, so a unit that spawns nothing does not keep the entry of the card
            // shown before.
            m_spawned = SpawnedUnit{};
            int32_t spawned = -1;
            if (listed({5, 8, 42, 64}, u)) {
                spawned = 44;
            } else if (u == 9 || u == 12) {
                spawned = 17;
            } else if (u == 10 || u == 30) {
                spawned = 19;
            } else if (u == 37) {
                spawned = 38;
            }
            if (spawned >= 0) {
                m_spawned = SpawnedUnit{u, l, spawned, true};
            }
        }
        const uint32_t* emitter = savedWords(p, kEmitter);
        // The null test has to precede the read of the emitter's words; units without that
        // component skip the row.
        if (all && m_spawned.present && emitter != nullptr && emitter[CompUnitEmitter::EMIT_MODE] == 1) {
            const int32_t interval = tickCount(wordFloat(emitter, CompUnitEmitter::EMIT_INTERVAL));
            row("Spawn Speed", interval, interval);
        }
        const auto levelName = g_spawnedUnitLevelNames.find(u);
        if (mode != 2 && m_spawned.present && levelName != g_spawnedUnitLevelNames.end()) {
            // Stays at -1, which drops the row, when there is no emitter and the unit is not 30.
            int32_t lv = -1;
            if (emitter != nullptr && CompUnitEmitter::spawnLevelFixed(emitter[CompUnitEmitter::EMIT_FLAGS])) {
                lv = CompUnitEmitter::spawnFixedLevel(emitter[CompUnitEmitter::EMIT_FLAGS]);
            } else if (emitter != nullptr || u == 30) {
                lv = LogicStaticData::getUnitDisplayLevel(u, l, m_spawned.type);
            }
            if (lv >= 0) {
                const int32_t lv2 = LogicStaticData::getUnitDisplayLevel(u, l2, m_spawned.type);
                if (!(mode == 1 && lv == lv2)) {
                    const int32_t at = n;
                    // Levels count from zero inside and from one on screen, so 0 is shown as 1.
                    // This is the one row that asks for an info button.
                    take(setNumberRow(n, container, levelName->second, lv + 1, lv2 + 1, true, nullptr, x));
                    // The index is kept only if the row was drawn; otherwise m_infoRow would point
                    // at a slot used by something else.
                    if (n > at) {
                        m_infoRow = at;
                    }
                }
            }
        }
        if (mode == 0) {
            const int32_t count = r.m_spawnCount;
            // Some units override the configured count: 17 shows 3 in both branches, 37 and 9 show
            // 9 and 10 when the record says less than 2, and 36 shows none from 2 up.
            int32_t shownCount = 0;
            if (count < 2) {
                shownCount = u == 37 ? 9 : u == 17 ? 3 : u == 9 ? 10 : 0;
            } else {
                shownCount = u == 17 ? 3 : u == 36 ? 0 : count;
            }
            if (shownCount > 0) {
                row("Count", shownCount, shownCount);
            }
        }
        if (all) {
            take(setTextRow(n, container, "Type", u) ? 1 : 0);
            if (u != 9) {
                take(setTextRow(n, container, "Speed", u) ? 1 : 0);
            }
            if (mode != 2) {
                take(setTextRow(n, container, "Sling Distance", u) ? 1 : 0);
            }
        }
    }
    // Runs for unknown units too: all marks are then zero and whatever an earlier card left
    // visible is hidden.
    for (int32_t i = 0; i < cardprops::RowCount; ++i) {
        f::UINode* node = cardprops::rowNode(container, i);
        if (node == nullptr) {
            continue;
        }
        if (i == m_infoRow) {
            // The slots are found by name, so changing the child order here does not upset the
            // loop.
            node->bringToFront();
        }
        f::UINode::setShown(node, marks[i] >= 1);
        if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(node)) {
            // Lines of three rows alternate; a row with an increment stands out.
            const char* style = marks[i] == 2 ? "AchievementBG:2" : (i / 3) % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1";
            // Slots 0 to 2 and 6 to 8 share one style and 3 to 5 another; a style that is not
            // found leaves the present background.
            if (f::Ui::Grid9Def* def = f::Ui::findGrid9(style)) {
                grid->grid = def;
            }
        }
    }
    return std::min(n, cardprops::RowCount);
}

void StateMenuCardInfo::onInfoButton(f::UINode* sender, int32_t event, void*)
{
    // Reacts on release, and only if the last card build recorded a spawned unit with a level row.
    if (event != f::UIFunctorBase::Up || !m_spawned.present ||
        g_spawnedUnitLevelNames.find(m_spawned.owner) == g_spawnedUnitLevelNames.end()) {
        return;
    }
    const int32_t level = LogicStaticData::getUnitDisplayLevel(m_spawned.owner, m_spawned.ownerLevel, m_spawned.type);
    // The rows are built into a clone, so the card's own list stays as it is behind the tooltip.
    f::UINode* copy = m_propsRoot.clone();
    f::UINode* props = copy->findChild("PROPS", false);
    const int32_t rows = buildProperties(copy, m_spawned.type, level, 0, 2, 0.0f);
    const float height = props != nullptr ? props->h : copy->h;
    f::UINode* first = cardprops::rowNode(copy, 0);
    const float line = 6.0f + (first != nullptr ? first->h : 0.0f);
    // Takes off one line of three rows for each line left empty: with a height of 200 and lines of
    // 50, 5 rows leave 100. More than 9 rows need the full height.
    const float shownHeight = rows > 9 ? height : rows >= 7 ? height - line : rows >= 4 ? height - 2 * line : height - 3 * line;
    ToolTipParams params;
    params.side = 3;
    params.offset[0] = 0.0f;
    // Half the visible height, upwards: 100 gives an offset of -50.
    params.offset[1] = -shownHeight / 2.0f;
    params.minimumTime = 0.0f;
    copy->x = copy->y = 0.0f;
    f::UINode::setShown(copy, true);
    // A result of 0 means the tooltip was not opened, so the clone has to be deleted here or it
    // would leak.
    if (ToolTipManager::showNode(sender, copy, params) == 0) {
        f::UINode::deleteTree(copy);
        return;
    }
    m_tooltip = copy;
}

}  // namespace kv
