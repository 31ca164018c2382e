/*
 * Four independent recorders take reports from the world, from an object's contacts, from timed
 * effects and from level loading, and append them to public lists in call order. Names, points and
 * contact events are copied, while object pointers are kept as given and not owned, so they may be
 * followed only while the object lives. The contact component can also run a callback, which lets
 * a test act in the middle of a contact.
 */
#pragma once

// Listeners that write down what the battle told them, for tests.

#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/ContactEvent.h"
#include "battle/world/GameWorldListener.h"
#include "battle/world/TimedEffectSink.h"

#include <functional>

#include <string>
#include <vector>

namespace battletest {

class RecordingWorldListener : public kv::GameWorldListener {
public:
    // Stores the name and not the pointer, so the list can still be read once the object is gone.
    void onObjectAdded(kv::GameWorld*, kv::GameObject* object) override { added.push_back(object->name); }
    void onObjectRemoved(kv::GameWorld*, kv::GameObject* object) override { removed.push_back(object->name); }
    void onContact(kv::GameObject* a, kv::GameObject* b, const float point[3], float impulse) override
    {
        // The point arrives as a plain pointer, so its three floats are copied one by one; keeping
        // the pointer would tie the entry to the caller's buffer.
        contacts.push_back({a, b, {point[0], point[1], point[2]}, impulse});
    }
    void onWorldCreated(kv::GameWorld*) override { ++worldsCreated; }
    void onPointEvent(int32_t value, int32_t duration, int32_t fromX, int32_t fromY, int32_t toX,
                      int32_t toY) override
    {
        pointEvents.push_back({value, duration, fromX, fromY, toX, toY});
    }
    void onObjectEffect(const float position[3]) override
    {
        objectEffects.push_back({position[0], position[1], position[2]});
    }

    struct Contact {
        kv::GameObject* a;
        kv::GameObject* b;
        float point[3];
        float impulse;
    };
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::vector<Contact> contacts;
    int worldsCreated = 0;
    // value, duration, from x, y, to x, y (16.16)
    std::vector<std::vector<int32_t>> pointEvents;
    std::vector<std::vector<float>> objectEffects;
};

// A component that writes down every contact event its object receives
// (as the object saw it) and may react through a callback.
class RecordingContactComponent : public kv::Component {
public:
    static constexpr int TYPE = 20;

    explicit RecordingContactComponent(kv::GameObject* owner) : kv::Component(owner) {}

    struct Seen {
        kv::ContactEvent event;
        kv::GameObject* other;
    };

    int getType() const override { return TYPE; }
    int getCategory() const override { return 5; }
    // One word backs all four data getters, and getBlockWords() reports 1 to match it. Change the
    // two together.
    const void* getSavedData() const override { return &m_word; }
    void* getSavedData() override { return &m_word; }
    const void* getData() const override { return &m_word; }
    void* getData() override { return &m_word; }
    void applyValue(int, int) override {}
    // Does nothing, so contacts seen before a reset stay in the list.
    void resetData(kv::GameWorld*) override {}
    int getBlockWords() const override { return 1; }
    int onContact(kv::Match*, kv::GameObject* other, const kv::ContactEvent& event) override
    {
        // Recorded before the callback runs, so a reaction already finds its own event as the last
        // entry of seen.
        seen.push_back({event, other});
        // Calling an empty std::function throws, so a component without a reaction only records.
        if (reaction) {
            reaction(event);
        }
        return 0;
    }

    std::vector<Seen> seen;
    std::function<void(const kv::ContactEvent&)> reaction;

private:
    uint32_t m_word = 0;
};

// Area-effect records as asked for.
class RecordingTimedEffects : public kv::TimedEffectSink {
public:
    struct Effect {
        kv::GameObject* object;
        bool suspend;
        int32_t duration;
    };
    int addTimedEffect(kv::GameObject* object, bool suspend, int32_t duration) override
    {
        // The request is only noted: the object is left unchanged and the answer is 1 for every
        // request.
        effects.push_back({object, suspend, duration});
        return 1;
    }
    std::vector<Effect> effects;
};

// Records each level object's name and whether its body existed yet.
class RecordingLevelListener : public kv::LevelObjectListener {
public:
    void onLevelObject(kv::GameObject* object) override
    {
        // The cast is not checked at run time, so physical must be null or point to a
        // CompPhysical.
        const auto* physical = static_cast<const kv::CompPhysical*>(object->physical);
        seen.push_back(object->name);
        // Pushed together with the name, so the same index in seen and hadBody means the same
        // object. An object without a physical component and one whose component has no body yet
        // both give false.
        hadBody.push_back(physical != nullptr && physical->getBody() != nullptr);
    }

    std::vector<std::string> seen;
    std::vector<bool> hadBody;
};

} // namespace battletest
