#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace f {

// The engine's one file handle type: a C stream and, for files opened for
// reading, their size.
//
// Locations on this platform:
//   0 bundle resource: inside the bundle (data) directory. The name with
//     every "/" turned into "_" is looked for as a "bin" resource, then a
//     "ttf" one: the file of that flat name when it already ends in that
//     extension, else the flat name plus the extension. When neither exists
//     the name itself is used as a path under the bundle directory (leading
//     "/" dropped, since resource names start with one).
//   1 documents: $XDG_DATA_HOME/korvane (default ~/.local/share/korvane).
//   2 caches: $XDG_CACHE_HOME/korvane (default ~/.cache/korvane).
//   3 the bundle directory itself (open only; remove takes 3 as a plain path).
//   any other: the name is the path, unchanged.
// Locations 0 to 3 refuse names that could leave their directory (empty,
// a ".." component, or for 1 to 3 a leading "/"); locations 1 to 3 refuse
// joined paths longer than MaxPathLength instead of cutting them, since a cut
// path names a different file.
class File {
public:
    enum Mode { ModeRead = 0, ModeWrite = 1, ModeUpdate = 2 };
    enum Location { LocationResource = 0, LocationDocuments = 1, LocationCaches = 2, LocationBundle = 3 };
    static constexpr int MaxPathLength = 511;

    File();
    ~File();

    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Mode 0 "rb" (size measured), 1 "w+b", 2 "r+b" falling back to "w+b".
    // Locations 1 and 2 create the name's directories first, also for reading.
    // A stream still open on this object is closed first.
    bool open(const char* name, int mode, int location);
    // Why the last open failed, as an errno value (ENOENT missing, EACCES
    // permission, EISDIR a directory, EINVAL a refused name, EFBIG too large);
    // 0 after a successful open.
    int getOpenError() const { return m_openError; }
    // The stream library's result, 0 when nothing was open.
    int close();

    // Byte counts; 0 (and no effect) on a closed file or a length <= 0.
    int read(void* buffer, int length);
    int write(const void* buffer, int length);
    // Moves to offset bytes from the start; does nothing on a closed file.
    void seek(int offset);

    int getSize() const { return m_size; }
    bool isOpen() const { return m_handle != nullptr; }

    // Deletes the file; the result is not reported.
    static void remove(const char* name, int location);

    // Replaces the file name of location with length bytes as one step: the
    // bytes go to a temporary file in the same folder, which is flushed,
    // synced and renamed over the target. On any failure the old file stays
    // as it was, the temporary is removed and the errno value is returned;
    // 0 on success. A new file gets newFileMode; an existing one keeps its
    // mode unless keepMode is false, when it gets newFileMode as well (files
    // of secrets tighten an old, looser mode on their next write). The
    // temporary is owner-only from its first byte either way.
    static int writeWholeFile(const char* name, int location, const void* bytes, size_t length,
                              unsigned newFileMode = 0644, bool keepMode = true);

    // The path open() would use for name in location, without creating
    // directories. False when the name is refused.
    static bool resolvePath(const char* name, int location, std::string& path);

    // Null restores the default: $KV_DATA_DIR, else the packs folder of the
    // build that compiled the library.
    static void setBundleDirectory(const char* path);
    static std::string getBundleDirectory();
    // Overrides Documents and Caches (used as given, no "korvane" added);
    // null restores the per-user default of that one.
    static void setUserDirectories(const char* documents, const char* caches);
    // Empty when no home directory can be found.
    static std::string getDocumentsDirectory();
    static std::string getCachesDirectory();

private:
    int m_size;
    int m_openError;
    std::FILE* m_handle;
};

} // namespace f
