/*
 * Serves a bank's bytes from a resource pack through the four callbacks that loadBank calls. open
 * places a ResourceStream on the heap and hands it out as the handle; read and seek move that
 * stream's position, and close deletes it, so an opened handle needs exactly one close.
 */
#include "audio/AudioFile.h"

#include "audio/Audio.h"
#include "audio/AudioResult.h"
#include "foundation/resources/ResourcePack.h"

namespace kv {

namespace {

// Holds the file lock for one scope.
class AudioFileGuard {
public:
    AudioFileGuard() { AudioFile::lock().lock(); }
    ~AudioFileGuard() { AudioFile::lock().unlock(); }
    // A copy would unlock a second time.
    AudioFileGuard(const AudioFileGuard&) = delete;
    AudioFileGuard& operator=(const AudioFileGuard&) = delete;
};

} // namespace

f::Lockable& AudioFile::lock()
{
    static f::Lockable fileLock;
    return fileLock;
}

int AudioFile::open(const char*, uint32_t* size, void** handle, void* userData)
{
    const AudioBank* record = static_cast<const AudioBank*>(userData);
    if (record == nullptr || size == nullptr || handle == nullptr) {
        return AudioErrInvalidParam;
    }
    // Declared before stream, so the stream is destroyed while the lock is still held.
    AudioFileGuard guard;
    f::ResourceStream stream = f::ResourcePack::openResource(record->path.c_str(), f::ResourcePack::SlotAudio);
    if (stream.getSize() == 0) {
        return AudioFileNotFound;
    }
    *size = stream.getSize();
    *handle = new f::ResourceStream(std::move(stream));
    return AudioOk;
}

int AudioFile::close(void* handle, void*)
{
    AudioFileGuard guard;
    delete static_cast<f::ResourceStream*>(handle);
    return AudioOk;
}

int AudioFile::read(void* handle, void* buffer, uint32_t length, uint32_t* bytesRead, void*)
{
    f::ResourceStream* stream = static_cast<f::ResourceStream*>(handle);
    AudioFileGuard guard;
    // With 100 bytes and position 90, a request for 65536 copies 10. At the end left is 0 and the
    // call still answers AudioOk, so callers must check the count.
    const uint32_t left = stream->getSize() - stream->getPosition();
    const uint32_t copied = stream->read(buffer, length < left ? length : left);
    if (bytesRead != nullptr) {
        *bytesRead = copied;
    }
    return AudioOk;
}

int AudioFile::seek(void* handle, uint32_t position, void*)
{
    f::ResourceStream* stream = static_cast<f::ResourceStream*>(handle);
    if (position > stream->getSize()) {
        return AudioFileEof;
    }
    AudioFileGuard guard;
    stream->setPosition(position);
    return AudioOk;
}

} // namespace kv
