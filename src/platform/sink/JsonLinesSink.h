#pragma once

#include <json/forwards.h>

#include <string>

namespace f {

// One JSON object per line, appended to <folder>/<name>: what the desktop
// stand-ins of phone services (ads, push, alerts, notifications, cloud save,
// analytics, store) write so a run can be checked afterwards. Without a folder
// every sink discards its records.
class JsonLinesSink {
public:
    explicit JsonLinesSink(std::string fileName);

    // The folder every sink writes into; empty turns all sinks off. The folder
    // is created on the first write.
    static void setFolder(const std::string& folder);
    static std::string getFolder();

    // Appends the record as one line and flushes it. False when sinks are off
    // or the file cannot be written (the record is then dropped).
    bool write(const Json::Value& record) const;

    // The file this sink writes, empty while sinks are off.
    std::string path() const;
    const std::string& fileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

// The record as one line of compact JSON, without the line feed.
std::string toJsonLine(const Json::Value& record);

}  // namespace f
