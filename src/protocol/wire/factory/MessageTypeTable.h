#pragma once

#include <cstdint>

class QuillonMessage;

// Which factory creates a message class.
enum class MessageCreator : int32_t {
    None = 0,                 // the client only sends it
    Zenthar = 1,              // the session factory, outside battle mode
    ZentharAlsoInBattle = 2,  // the session factory, in battle mode too
    Game = 3,                 // the game's own factory
};

struct MessageTypeRow {
    int32_t type;
    int32_t serviceNode;
    const char* className;
    MessageCreator createdBy;
    QuillonMessage* (*create)();
};

// Every message class with its type id, service node and creating factory.
class MessageTypeTable {
public:
    static const MessageTypeRow* getRows(int32_t* count);
    // The row a factory creates for a type, or null.
    static const MessageTypeRow* findCreatable(int32_t type);
};
