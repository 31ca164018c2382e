/*
 * Collects text lines in memory and appends them to one file in blocks, so adding a line normally
 * touches no disk. Lines gather in one string until flush runs, called from outside, by the
 * destructor, or by writeLine once the buffer passes its limit. A flush opens the file on demand,
 * rotates it when the block would not fit, then writes the block whole. Open and write errors go
 * through fail, which leaves the handle closed so that the next flush with data tries to open the
 * file again.
 */
#include "platform/analytics/AnalyticsLineWriter.h"

#include "foundation/system/AppError.h"

#include <cerrno>
#include <filesystem>
#include <cstring>

namespace kv {

AnalyticsLineWriter::~AnalyticsLineWriter() = default;

AnalyticsFileWriter::AnalyticsFileWriter(std::string path, uint64_t rotateBytes)
    : m_path(std::move(path)), m_rotateBytes(rotateBytes == 0 ? kDefaultRotateBytes : rotateBytes)
{
}

AnalyticsFileWriter::~AnalyticsFileWriter()
{
    flush();
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

void AnalyticsFileWriter::writeLine(std::string_view line)
{
    // The extra byte is the line feed. Lines are refused only after a failure has been reported;
    // until then a line may carry the buffer past the limit, which triggers the flush below.
    if (m_buffer.size() + line.size() + 1 > kMaxBufferBytes && m_reported) {
        // The file is gone for good: keep memory bounded.
        ++m_droppedLines;
        return;
    }
    m_buffer.append(line);
    m_buffer.push_back('\n');
    ++m_bufferLines;
    if (m_buffer.size() > kMaxBufferBytes) {
        flush();
    }
}

void AnalyticsFileWriter::fail(const char* what)
{
    if (!m_reported) {
        m_reported = true;
        // Built before the fclose below, which could overwrite errno.
        const std::string detail = m_path + ": " + what + " (" + std::strerror(errno) + ")";
        f::reportErrorDetail("Analytics record not written:", detail.c_str());
    }
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool AnalyticsFileWriter::openFile()
{
    if (m_file != nullptr) {
        return true;
    }
    m_file = std::fopen(m_path.c_str(), "ab");
    if (m_file == nullptr) {
        return false;
    }
    // The starting position of an append stream is implementation-defined, so seek to the end
    // before asking for the size.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_file);
        m_fileBytes = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    return true;
}

bool AnalyticsFileWriter::isRegularFile() const
{
    // A device or a pipe given as the path is written, never renamed.
    std::error_code error;
    return std::filesystem::is_regular_file(m_path, error);
}

void AnalyticsFileWriter::rotate()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    const std::string old = m_path + ".1";
    // On some platforms rename fails if the target exists or the source is still open, hence the
    // close and the remove first.
    std::remove(old.c_str());
    std::rename(m_path.c_str(), old.c_str());
    m_fileBytes = 0;
}

void AnalyticsFileWriter::flush()
{
    if (m_buffer.empty()) {
        return;
    }
    if (!openFile()) {
        fail("cannot open");
        // Below the limit the lines stay buffered for the next attempt.
        if (m_buffer.size() > kMaxBufferBytes) {
            m_droppedLines += m_bufferLines;
            m_buffer.clear();
            m_bufferLines = 0;
        }
        return;
    }
    // With a limit of 8388608, a file of 8388000 bytes and a block of 1000 rotate first. An empty
    // file is not rotated, so a block larger than the limit is still written.
    if (m_fileBytes > 0 && m_fileBytes + m_buffer.size() > m_rotateBytes && isRegularFile()) {
        rotate();
        if (!openFile()) {
            fail("cannot open after rotation");
            return;
        }
    }
    const size_t written = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    // fwrite may only fill the stream's own buffer; a full disk can first show up here.
    const bool flushed = std::fflush(m_file) == 0;
    if (written != m_buffer.size() || !flushed) {
        // A full disk: what did not fit is lost, the game goes on.
        m_droppedLines += m_bufferLines;
        fail("write failed");
    } else {
        m_fileBytes += written;
    }
    m_buffer.clear();
    m_bufferLines = 0;
}

} // namespace kv
