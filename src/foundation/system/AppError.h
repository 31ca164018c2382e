#pragma once

#include "foundation/system/Lockable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace f {

// The process-wide error record every subsystem reports load and lookup
// failures to. Reports are dropped: addMessage keeps nothing, so both lists
// stay empty and the message log never shows. Only a program that cannot
// run at all (its data refused at start-up) files its reasons with
// addFatal: the shell then draws the fatal error screen instead of frames.
class AppError : public Lockable {
public:
    enum Kind { KindError = 0, KindDebug = 1 };

    struct Entry {
        int64_t m_word;
        std::string m_text;
    };
    using EntryList = std::vector<Entry>;

    // Sees every report before it is dropped (tests, diagnostics).
    using Observer = void (*)(int kind, const char* text, void* context);

    AppError();
    ~AppError() override;

    // The application's error record.
    static AppError& instance();

    // kind 0: load, parse and lookup errors; 1: server and debug texts.
    void addMessage(int kind, const char* text);
    // Appends text to the error list (the fatal error screen's).
    void addFatal(const char* text);
    // Destroys every entry of one list.
    void clear(EntryList& list);

    void setObserver(Observer observer, void* context);

    // Readers hold lock() around every access to either list.
    EntryList& getErrors() { return m_errors; }
    EntryList& getLog() { return m_log; }
    float getLogTimer() const { return m_logTimer; }
    void setLogTimer(float seconds) { m_logTimer = seconds; }

private:
    EntryList m_errors;
    EntryList m_log;
    float m_logTimer;
    Observer m_observer;
    void* m_observerContext;
};

// message, a line feed, detail; null texts count as empty.
std::string formatErrorDetail(const char* message, const char* detail);

// Reports formatErrorDetail(message, detail) to the application's error
// record as an error (kind 0).
void reportErrorDetail(const char* message, const char* detail);

} // namespace f
