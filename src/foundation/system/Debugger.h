#pragma once

#include <cstdint>

class String;

// Report channels of the logic layer and the engine. They are silent in this
// build: nothing is printed, no state changes and nothing stops the program.
class Debugger {
public:
    static void print(const String& text);
    static void warning(const String& text);
    static void error(const String& text);
    static void print(const char* text);
    static void warning(const char* text);
    static void error(const char* text);

    // colour is a 32-bit colour word; callers pass -1 for the default.
    static void hudPrint(const String& text, int32_t colour);
    static void hudPrint(const char* text, int32_t colour);

    // The condition is not acted on.
    static void doAssert(bool condition, const char* message);

    static void setDebugHud(void* hud);
    static void* getDebugHud();
};
