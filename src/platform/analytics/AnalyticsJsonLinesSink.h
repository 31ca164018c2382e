#pragma once

#include "platform/analytics/AnalyticsRecord.h"

#include <array>
#include <memory>
#include <string>

namespace kv {

class AnalyticsLineWriter;

// Every record as one JSON object a line, in the writer of its service:
//   {"seq":N,"clock":MS,"kind":"custom_event","payload":{...}}
// seq counts the records of all five services together, so the files can be
// merged back into call order. Payload fields keep the record's order;
// dictionaries are arrays of [name, value] pairs, so their order is kept by
// any JSON reader.
class AnalyticsJsonLinesSink : public AnalyticsSink {
public:
    AnalyticsJsonLinesSink();
    ~AnalyticsJsonLinesSink() override;

    // The writer of one service (not owned; null drops that service's records).
    void setWriter(AnalyticsService service, AnalyticsLineWriter* writer);
    // Five buffered file writers "<folder>/<service>.jsonl", owned by the sink.
    void openFolder(const std::string& folder);

    void deliver(const AnalyticsRecord& record, uint32_t clock) override;
    void flush() override;

    // The line a record becomes (without its line feed).
    static std::string formatLine(uint64_t sequence, uint32_t clock, const AnalyticsRecord& record);

private:
    std::array<AnalyticsLineWriter*, kAnalyticsServiceCount> m_writers{};
    std::array<std::unique_ptr<AnalyticsLineWriter>, kAnalyticsServiceCount> m_owned;
    uint64_t m_sequence = 0;
    std::string m_line;
};

} // namespace kv
