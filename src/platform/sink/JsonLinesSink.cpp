/*
 * Appends JSON records to a file, one per line. All sinks share one process-wide folder guarded by
 * a mutex, while each has its own file name. The folder is looked up again on every write, so
 * setFolder also affects sinks that already exist.
 */
#include "platform/sink/JsonLinesSink.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

namespace f {

namespace {

// Built on first use, so a sink used during static initialisation finds it ready.
std::mutex& sinkFolderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Callers hold sinkFolderMutex while they use the returned reference.
std::string& sinkFolderValue() {
    static std::string folder;
    return folder;
}

}  // namespace

JsonLinesSink::JsonLinesSink(std::string fileName) : m_fileName(std::move(fileName)) {}

void JsonLinesSink::setFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(sinkFolderMutex());
    sinkFolderValue() = folder;
}

std::string JsonLinesSink::getFolder() {
    std::lock_guard<std::mutex> lock(sinkFolderMutex());
    return sinkFolderValue();
}

std::string JsonLinesSink::path() const {
    const std::string folder = getFolder();
    if (folder.empty() || m_fileName.empty())
        return std::string();
    return folder + "/" + m_fileName;
}

std::string toJsonLine(const Json::Value& record) {
    Json::StreamWriterBuilder builder;
    // No indentation means no line breaks between fields; breaks inside strings are escaped, so
    // the record stays on one line.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, record);
}

bool JsonLinesSink::write(const Json::Value& record) const {
    const std::string file = path();
    if (file.empty())
        return false;
    std::error_code ignored;
    // The error is dropped because a missing folder makes fopen below fail anyway.
    std::filesystem::create_directories(getFolder(), ignored);
    const std::string line = toJsonLine(record) + "\n";
    // One write of the whole line in append mode, so two writers of one file
    // never interleave inside a record.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(file.c_str(), "ab"), &std::fclose);
    if (!stream)
        return false;
    if (std::fwrite(line.data(), 1, line.size(), stream.get()) != line.size())
        return false;
    // Flushing here lets a failed disk write show in the result.
    return std::fflush(stream.get()) == 0;
}

}  // namespace f
