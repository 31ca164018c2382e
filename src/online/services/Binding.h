#pragma once

#include <cstdint>

#include "online/services/ClientServices.h"

class QuillonMessage;

// Friends playing the game and their online states (the social callbacks).
namespace th::Binding {

// Texts point into the message and are valid during the call.
struct FriendRecord {
    int32_t avatarHigh = -1, avatarLow = -1;
    int32_t secondHigh = -1, secondLow = -1;
    const char* name = nullptr;
    const char* pictureUrl = nullptr;
    int32_t valueC = 0;
    const char* facebookId = nullptr;
    const char* gameCenterId = nullptr;
    const char* googleId = nullptr;
    int32_t status = -1; // the wire's 1, 2, 3; -1 in a friend list
    int32_t clanHigh = -1, clanLow = -1;
    const char* clanName = nullptr;
    int32_t clanValueB = 0;
    int32_t clanValueA = 0;
};

enum : int32_t { DATA_FRIEND = 0, DATA_STATUS = 1 };

void setCallbacks(DataCallback data, DirectCallback direct);
void clearCallbacks();

bool handleMessage(QuillonMessage& message);

} // namespace th::Binding

namespace kv {

// The game's social receivers: friend lists fill the social data's sources,
// online states update them.
void onSocialData(int32_t code, const void* record, const void* extra);
void onSocialDirect(int32_t code, int32_t a, int32_t b);
void registerSocialCallbacks();
void unregisterSocialCallbacks();

} // namespace kv
