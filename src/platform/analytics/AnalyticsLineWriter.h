#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kv {

// Where one service's JSON lines go. Kept this small so a shared JSON-lines
// writer can take the place of the file writer below.
class AnalyticsLineWriter {
public:
    virtual ~AnalyticsLineWriter();
    // One line, without its line feed. Must not block on the disk.
    virtual void writeLine(std::string_view line) = 0;
    // Writes what is buffered; called every frame and at exit.
    virtual void flush() = 0;
};

// Lines buffered in memory and appended to a file on flush. The file is
// rotated when it would pass the limit: the old one is kept as "<path>.1"
// (replacing an older one). A file that cannot be written is reported once
// to the error record; its lines are dropped and the game goes on.
class AnalyticsFileWriter : public AnalyticsLineWriter {
public:
    static constexpr uint64_t kDefaultRotateBytes = uint64_t(8) << 20;
    // Lines kept while the file cannot be written, before they are dropped.
    static constexpr size_t kMaxBufferBytes = size_t(1) << 20;

    explicit AnalyticsFileWriter(std::string path, uint64_t rotateBytes = kDefaultRotateBytes);
    ~AnalyticsFileWriter() override;
    AnalyticsFileWriter(const AnalyticsFileWriter&) = delete;
    AnalyticsFileWriter& operator=(const AnalyticsFileWriter&) = delete;

    void writeLine(std::string_view line) override;
    void flush() override;

    const std::string& getPath() const { return m_path; }
    // Lines dropped because the file could not be written.
    uint64_t getDroppedLines() const { return m_droppedLines; }
    bool hasFailed() const { return m_reported; }

private:
    bool openFile();
    bool isRegularFile() const;
    void rotate();
    void fail(const char* what);

    std::string m_path;
    uint64_t m_rotateBytes;
    std::string m_buffer;
    size_t m_bufferLines = 0;
    std::FILE* m_file = nullptr;
    uint64_t m_fileBytes = 0;
    uint64_t m_droppedLines = 0;
    bool m_reported = false;
};

} // namespace kv
