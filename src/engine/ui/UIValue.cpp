/*
 * Builds interface values from component records and manages the option array that ValueList owns.
 * createValue reserves exactly the record's option count before adding, so the growth path in
 * addOption is not taken there.
 */
#include "engine/ui/UIValue.h"

#include <algorithm>

#include "foundation/data/ComponentValue.h"

namespace f {
namespace Ui {

ValueList::~ValueList() { delete[] m_options; }

// Discards the options already held, so it belongs before the first addOption. The pointer is
// cleared before allocating so that a failed allocation cannot make the destructor delete the old
// array again.
void ValueList::reserveOptions(int32_t count)
{
    delete[] m_options;
    m_options = nullptr;
    m_capacity = std::max(count, 0);
    m_count = 0;
    if (m_capacity > 0) {
        m_options = new Option[static_cast<size_t>(m_capacity)];
    }
}

void ValueList::addOption(const std::string& optionName, int32_t index)
{
    if (m_count == m_capacity) {
        // Capacity doubles from at least one: 0, 1, 2, 4. Existing options are moved across before
        // the old array is deleted.
        const int32_t grown = std::max(m_capacity * 2, 1);
        auto* bigger = new Option[static_cast<size_t>(grown)];
        std::move(m_options, m_options + m_count, bigger);
        delete[] m_options;
        m_options = bigger;
        m_capacity = grown;
    }
    m_options[m_count].name = optionName;
    m_options[m_count].index = index;
    ++m_count;
}

std::unique_ptr<Value> createValue(const kv::ComponentValue& record, int32_t id)
{
    if (record.kind == kv::ComponentValue::FLOAT) {
        auto v = std::make_unique<ValueFloat>(nullptr, record.name, id);
        v->minimum = record.minimum;
        v->maximum = record.maximum;
        v->step = record.step;
        v->uiFactor = record.uiFactor;
        v->defaultValue = record.defaultValue;
        return v;
    }
    std::unique_ptr<ValueList> list;
    if (record.kind == kv::ComponentValue::LIST) {
        list = std::make_unique<ValueList>(nullptr, record.name, id);
    } else if (record.kind == kv::ComponentValue::BITMASK) {
        list = std::make_unique<ValueBitmask>(nullptr, record.name, id);
    } else {
        // Any other kind yields null, which the caller has to expect.
        return nullptr;
    }
    list->reserveOptions(static_cast<int32_t>(record.options.size()));
    for (const auto& o : record.options) {
        list->addOption(o.name, o.index);
    }
    return list;
}

}  // namespace Ui
}  // namespace f
