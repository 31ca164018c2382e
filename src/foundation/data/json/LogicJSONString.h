#pragma once

#include "foundation/data/json/LogicJSONNode.h"

class String;

// JSON string; the held String may be null (written as null).
class LogicJSONString : public LogicJSONNode {
public:
    LogicJSONString(); // null String
    explicit LogicJSONString(const String& value); // copies
    explicit LogicJSONString(String* value);       // takes ownership; null allowed
    ~LogicJSONString() override;

    void destruct() override;
    int32_t getJSONNodeType() const override;
    void writeToString(StringBuilder& builder) const override;
    LogicJSONString* clone() const override;

    // The held String, null possible; owned by the node.
    String* getStringValue() const { return m_value; }

private:
    String* m_value;
};
