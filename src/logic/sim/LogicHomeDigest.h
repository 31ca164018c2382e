#pragma once

#include <cstdint>

class LogicClientAvatar;
class LogicGameHome;

// One number for a whole home: FNV-1a over its byte-stream form and its
// avatar's wire form, so two runs can be compared (and pinned) at a glance.
class LogicHomeDigest {
public:
    // The avatar may be null.
    static uint64_t compute(const LogicGameHome& home, const LogicClientAvatar* avatar);
};
