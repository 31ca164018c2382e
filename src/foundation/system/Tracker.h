#pragma once

#include <cstdint>

class String;

// The tracking log of diagnostic events. It records only while a sink is
// installed; none is installed in the shipped program, so isEnabled() is
// false and callers skip building their events. Tests install a recording
// sink to see what would have been logged.
class Tracker {
public:
    static constexpr int32_t MAX_PAIRS = 4;

    class Sink {
    public:
        virtual ~Sink();
        virtual void onTrack(const String& eventName, const String* keys, const String* values,
                             int32_t pairCount) = 0;
    };

    static bool isEnabled();
    // Records one event with up to MAX_PAIRS key/value pairs (extra pairs are
    // dropped); nothing when disabled.
    static void track(const String& eventName, const String* keys, const String* values, int32_t pairCount);
    // Null disables the log. The sink must outlive its installation.
    static void setSink(Sink* sink);
};
