#pragma once

// A sink that keeps every analytics record, and a fixture that wires it with
// a scripted game query and a fresh set of shared values.

#include "platform/analytics/Analytics.h"
#include "platform/analytics/AnalyticsQuery.h"
#include "platform/analytics/AnalyticsRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kvtest {

struct SentAnalyticsEvent {
    std::string name;
    kv::AnalyticsDictionary attributes;

    bool operator==(const SentAnalyticsEvent& other) const
    {
        return name == other.name && attributes == other.attributes;
    }
};

inline std::ostream& operator<<(std::ostream& out, const SentAnalyticsEvent& event)
{
    out << '"' << event.name << '"';
    for (const auto& [name, value] : event.attributes) {
        out << " [" << name << '=' << value << ']';
    }
    return out;
}

class RecordingAnalyticsSink : public kv::AnalyticsSink {
public:
    struct Entry {
        kv::AnalyticsRecord record;
        uint32_t clock;
    };
    std::vector<Entry> entries;
    int flushes = 0;

    void deliver(const kv::AnalyticsRecord& record, uint32_t clock) override { entries.push_back({record, clock}); }
    void flush() override { ++flushes; }

    std::vector<const kv::AnalyticsRecord*> records(kv::AnalyticsService service, const char* kind) const
    {
        std::vector<const kv::AnalyticsRecord*> out;
        for (const Entry& entry : entries) {
            if (entry.record.service == service && std::string(entry.record.kind) == kind) {
                out.push_back(&entry.record);
            }
        }
        return out;
    }

    // The custom events the first client received, in order.
    std::vector<SentAnalyticsEvent> customEvents() const
    {
        std::vector<SentAnalyticsEvent> out;
        for (const kv::AnalyticsRecord* record : records(kv::AnalyticsService::FirstClient, "custom_event")) {
            out.push_back({record->text("name"), std::get<kv::AnalyticsDictionary>(*record->find("attributes"))});
        }
        return out;
    }

    std::vector<std::string> customEventNames() const
    {
        std::vector<std::string> out;
        for (const SentAnalyticsEvent& event : customEvents()) {
            out.push_back(event.name);
        }
        return out;
    }

    // Texts of one field over the records of a kind ("breadcrumb" "line", ...).
    std::vector<std::string> texts(kv::AnalyticsService service, const char* kind, const char* field) const
    {
        std::vector<std::string> out;
        for (const kv::AnalyticsRecord* record : records(service, kind)) {
            out.push_back(record->text(field));
        }
        return out;
    }

    void clear() { entries.clear(); }
};

// Installs the recording sink and query; every test starts from the values
// of a fresh process, in "en_US" on a WiFi connection and a store build
// before the session has an environment (the gate open).
class AnalyticsRecordingTest : public ::testing::Test {
protected:
    RecordingAnalyticsSink sink;
    kv::RecordingAnalyticsQuery query;

    void SetUp() override
    {
        kv::AnalyticsSettings settings;
        settings.locale = "en_US.UTF-8";
        settings.captureCallStack = false;
        kv::Analytics::configure(settings);
        kv::Analytics::resetState();
        query.now = 1000000;
        query.connection = 5;
        kv::Analytics::setQuery(&query);
        kv::Analytics::setSink(&sink);
    }

    void TearDown() override
    {
        kv::Analytics::setSink(nullptr);
        kv::Analytics::setQuery(nullptr);
        kv::Analytics::resetState();
        kv::Analytics::configure(kv::AnalyticsSettings());
    }

    // A home with an avatar and deck, the tutorial done.
    void giveHome(int32_t score = 350, int32_t level = 7, int32_t deckScore = 350)
    {
        query.home = true;
        query.avatar = true;
        query.deck = true;
        query.tutorialComplete = true;
        query.score = score;
        query.expLevel = level;
        query.deckTotal = deckScore;
    }
};

} // namespace kvtest
