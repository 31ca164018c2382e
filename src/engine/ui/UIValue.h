#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kv {
struct ComponentValue;
}

namespace f {
namespace Ui {

// A named, editable parameter an editing screen binds to a variable.
class Value {
public:
    enum Type { Bitmask = 0, Float = 1, List = 2 };
    Value(void* boundTarget, std::string valueName, int32_t valueId)
        : target(boundTarget), name(std::move(valueName)), id(valueId)
    {
    }
    virtual ~Value() = default;
    virtual int32_t getType() const = 0;

    void* target;
    std::string name;
    int32_t id;
};

class ValueFloat final : public Value {
public:
    ValueFloat(void* boundTarget, std::string valueName, int32_t valueId)
        : Value(boundTarget, std::move(valueName), valueId)
    {
    }
    int32_t getType() const override { return Float; }

    float minimum = 0;
    float maximum = 1;
    float step = 0;
    float uiFactor = 1;
    float defaultValue = 0;
};

// A choice from named options (also the bit mask's option list).
class ValueList : public Value {
public:
    struct Option {
        std::string name;
        int32_t index = 0;
    };
    ValueList(void* boundTarget, std::string valueName, int32_t valueId)
        : Value(boundTarget, std::move(valueName), valueId)
    {
    }
    ~ValueList() override;
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    int32_t getType() const override { return List; }

    // Room for exactly count options; the options held are dropped.
    void reserveOptions(int32_t count);
    // Appends; a full array grows to twice its capacity, at least one.
    void addOption(const std::string& optionName, int32_t index);

    int32_t optionCount() const { return m_count; }
    int32_t optionCapacity() const { return m_capacity; }
    const Option* option(int32_t i) const { return i >= 0 && i < m_count ? &m_options[i] : nullptr; }

private:
    Option* m_options = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

class ValueBitmask final : public ValueList {
public:
    using ValueList::ValueList;
    int32_t getType() const override { return Bitmask; }
};

// The UI value a component descriptor's value record describes (null for
// kinds without one), with no target bound yet.
std::unique_ptr<Value> createValue(const kv::ComponentValue& record, int32_t id);

}  // namespace Ui
}  // namespace f
