#pragma once

#include <cstdint>

class QuillonMessage;

// Turns a received type id into a new, empty message (constructed, not
// decoded) that the caller owns, or null for a type it does not know.
class LogicMessageFactory {
public:
    LogicMessageFactory() = default;
    virtual ~LogicMessageFactory() = default;
    LogicMessageFactory(const LogicMessageFactory&) = delete;
    LogicMessageFactory& operator=(const LogicMessageFactory&) = delete;

    virtual void destruct() {}
    virtual QuillonMessage* createMessageByType(int32_t type) = 0;
};
