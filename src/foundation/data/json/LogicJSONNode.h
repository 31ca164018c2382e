#pragma once

#include <cstdint>

class StringBuilder;

// Base of the logic layer's JSON tree. A node owns everything below it;
// deleting a node releases the whole subtree.
class LogicJSONNode {
public:
    static constexpr int32_t JSON_NODE_TYPE_ARRAY = 1;
    static constexpr int32_t JSON_NODE_TYPE_OBJECT = 2;
    static constexpr int32_t JSON_NODE_TYPE_NUMBER = 3;
    static constexpr int32_t JSON_NODE_TYPE_STRING = 4;
    static constexpr int32_t JSON_NODE_TYPE_BOOLEAN = 5;
    static constexpr int32_t JSON_NODE_TYPE_NULL = 6;

    LogicJSONNode() = default;
    LogicJSONNode(const LogicJSONNode&) = delete;
    LogicJSONNode& operator=(const LogicJSONNode&) = delete;
    virtual ~LogicJSONNode();

    // Releases what the node owns and resets it; safe to call more than once.
    virtual void destruct();
    virtual int32_t getJSONNodeType() const = 0;
    // Appends the compact text of the node.
    virtual void writeToString(StringBuilder& builder) const = 0;
    // Deep copy owned by the caller.
    virtual LogicJSONNode* clone() const = 0;
};
