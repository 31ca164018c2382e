/*
 * Turns analytics records into JSON text and hands each line to the writer registered for the
 * record's service. deliver numbers the record, formatLine builds the line, and the value helpers
 * write each field according to the type held in its variant. Writers come from setWriter, which
 * borrows them, or from openFolder, which creates and owns them; both fill the same table that
 * deliver and flush use.
 */
#include "platform/analytics/AnalyticsJsonLinesSink.h"

#include "platform/analytics/AnalyticsLineWriter.h"
#include "platform/analytics/AnalyticsText.h"

#include <charconv>
#include <cmath>

namespace kv {
namespace {

void appendJsonLinesInt(std::string& out, int64_t value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room. It writes no terminator, hence the append up to result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void appendJsonLinesValue(std::string& out, const AnalyticsValue& value)
{
    if (std::holds_alternative<std::nullptr_t>(value)) {
        out += "null";
    } else if (const bool* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
        appendJsonLinesInt(out, *i);
    } else if (const double* d = std::get_if<double>(&value)) {
        // JSON has no notation for infinity or NaN, so these are written as 0 to keep the line
        // parseable.
        if (!std::isfinite(*d)) {
            out += "0";
        } else {
            char digits[40];
            // Gives the shortest text that reads back as the same double, whatever the locale: 0.5
            // becomes 0.5 and 2.0 becomes 2.
            const auto result = std::to_chars(digits, digits + sizeof digits, *d);
            out.append(digits, result.ptr);
        }
    } else if (const std::string* s = std::get_if<std::string>(&value)) {
        appendAnalyticsJsonString(out, *s);
    } else if (const AnalyticsDictionary* dict = std::get_if<AnalyticsDictionary>(&value)) {
        // An empty dictionary becomes [], and one holding a=1 becomes [["a","1"]]; the values are
        // written as strings.
        out.push_back('[');
        bool first = true;
        for (const auto& [name, text] : *dict) {
            if (!first) {
                out.push_back(',');
            }
            first = false;
            out.push_back('[');
            appendAnalyticsJsonString(out, name);
            out.push_back(',');
            appendAnalyticsJsonString(out, text);
            out.push_back(']');
        }
        out.push_back(']');
    }
}

} // namespace

AnalyticsJsonLinesSink::AnalyticsJsonLinesSink() = default;

AnalyticsJsonLinesSink::~AnalyticsJsonLinesSink()
{
    // A borrowed writer must still be alive here, so it has to outlive the sink or be unset with a
    // null setWriter first.
    flush();
}

void AnalyticsJsonLinesSink::setWriter(AnalyticsService service, AnalyticsLineWriter* writer)
{
    m_writers[static_cast<size_t>(service)] = writer;
}

void AnalyticsJsonLinesSink::openFolder(const std::string& folder)
{
    for (int i = 0; i < kAnalyticsServiceCount; ++i) {
        const auto service = static_cast<AnalyticsService>(i);
        // An empty folder gives a bare file name, relative to the working directory.
        std::string path = folder.empty() ? std::string() : folder + "/";
        path += analyticsServiceName(service);
        path += ".jsonl";
        // Flushes the writer of an earlier openFolder before the assignment below destroys it.
        if (m_owned[i]) {
            m_owned[i]->flush();
        }
        m_owned[i] = std::make_unique<AnalyticsFileWriter>(std::move(path));
        // Also replaces a writer set through setWriter for this service.
        m_writers[i] = m_owned[i].get();
    }
}

std::string AnalyticsJsonLinesSink::formatLine(uint64_t sequence, uint32_t clock, const AnalyticsRecord& record)
{
    std::string line;
    line.reserve(160);
    line += "{\"seq\":";
    appendJsonLinesInt(line, static_cast<int64_t>(sequence));
    line += ",\"clock\":";
    appendJsonLinesInt(line, clock);
    line += ",\"kind\":";
    appendAnalyticsJsonString(line, record.kind);
    line += ",\"payload\":{";
    bool first = true;
    for (const AnalyticsField& field : record.fields) {
        if (!first) {
            line.push_back(',');
        }
        first = false;
        appendAnalyticsJsonString(line, field.name);
        line.push_back(':');
        appendJsonLinesValue(line, field.value);
    }
    line += "}}";
    return line;
}

void AnalyticsJsonLinesSink::deliver(const AnalyticsRecord& record, uint32_t clock)
{
    AnalyticsLineWriter* writer = m_writers[static_cast<size_t>(record.service)];
    // Counted before the null test, so a dropped record still uses up a number and leaves a gap.
    // The first record gets 1.
    const uint64_t sequence = ++m_sequence;
    if (writer != nullptr) {
        writer->writeLine(formatLine(sequence, clock, record));
    }
}

void AnalyticsJsonLinesSink::flush()
{
    for (AnalyticsLineWriter* writer : m_writers) {
        if (writer != nullptr) {
            writer->flush();
        }
    }
}

} // namespace kv
