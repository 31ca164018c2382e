/*
 * Opens, reads, writes, replaces and removes files whose names are given relative to a location.
 * Each name passes through one resolver, which refuses names that would leave the location's
 * directory and builds the path from the bundle, documents or caches directory. Those directories
 * come from overrides held in one shared record or, without an override, from the environment and
 * built-in defaults, looked up anew on each call. A File object owns at most one stream, while
 * whole-file writes bypass it and work on a temporary file that is renamed into place.
 */
#include "foundation/system/File.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The packs folder of the build that compiled the library, from a source the
// build generates so that no compile command holds a build path.
const char* kvDefaultDataDirectory();

namespace f {

namespace {

// Each flag tells "set to an empty string" from "not set", which the string alone could not; only
// an unset entry falls back to the default.
struct Directories {
    bool hasBundle = false;
    std::string bundle;
    bool hasDocuments = false;
    std::string documents;
    bool hasCaches = false;
    std::string caches;
};

Directories& directories()
{
    static Directories dirs;
    return dirs;
}

std::string homeDirectory()
{
    const char* home = getenv("HOME");
    if (home && home[0])
        return home;
    // sysconf gives -1 when the system names no limit, so a fixed size stands in; a record too
    // large for the buffer makes getpwuid_r fail and the result is empty.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0)
        bufferSize = 16384;
    std::string buffer(static_cast<size_t>(bufferSize), '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, &buffer[0], buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

// The XDG base directory with the application's folder; relative values of
// the variable are ignored as the XDG rules ask.
std::string userDirectory(const char* variable, const char* fallback)
{
    const char* value = getenv(variable);
    std::string base;
    if (value && value[0] == '/') {
        base = value;
    } else {
        std::string home = homeDirectory();
        if (home.empty())
            return std::string();
        base = home + "/" + fallback;
    }
    return base + "/korvane";
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string joinDirectory(const std::string& directory, const char* name)
{
    if (!directory.empty() && directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// Empty names, ".." components and (unless allowed) absolute names could
// reach outside the location's directory.
bool isConfined(const char* name, bool allowLeadingSlash)
{
    if (!name[0])
        return false;
    if (name[0] == '/' && !allowLeadingSlash)
        return false;
    const char* part = name;
    for (;;) {
        // Whole components are compared, so "a/../b" is refused while "a..b" passes.
        const char* end = strchr(part, '/');
        size_t length = end ? static_cast<size_t>(end - part) : strlen(part);
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!end)
            return true;
        part = end + 1;
    }
}

std::string resolveResource(const char* name)
{
    std::string bundle = File::getBundleDirectory();
    std::string flat(name);
    for (char& c : flat) {
        if (c == '/')
            c = '_';
    }
    // The order decides which file wins. "/x/y.ttf" becomes "_x_y.ttf" and is tried as
    // "_x_y.ttf.bin" first, then as "_x_y.ttf" itself, since the extension is already there.
    static const char* const types[] = { ".bin", ".ttf" };
    for (const char* type : types) {
        std::string candidate = joinDirectory(bundle, flat.c_str());
        if (!endsWith(flat, type))
            candidate += type;
        if (isRegularFile(candidate))
            return candidate;
    }
    // Nothing is checked for existence here, so a missing resource still yields a path and the
    // failure shows up when it is opened.
    while (*name == '/')
        ++name;
    return joinDirectory(bundle, name);
}

void logDirectoryError(const std::string& path, int error)
{
    fprintf(stderr, "error creating directory: %s (%s)\n", path.c_str(), strerror(error));
}

// Creates every missing directory of path; logs the first failure and stops.
void createDirectories(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at) {
        // Stops only where a component ends: "/a/b" gives "/a" at 2 and "/a/b" at 4. The second
        // test skips the root and doubled slashes, which would repeat a prefix already handled.
        if ((at < path.size() && path[at] != '/') || path[at - 1] == '/')
            continue;
        std::string prefix = path.substr(0, at);
        struct stat info {};
        if (stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (mkdir(prefix.c_str(), 0755) == 0)
            continue;
        int error = errno;
        if (error == EEXIST && stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue; // made by someone else meanwhile
        logDirectoryError(prefix, error);
        return;
    }
}

// Resolves name for open (forRemove false) or remove; createDirectory gets
// the directory part to create for locations 1 and 2.
bool resolve(const char* name, int location, bool forRemove, std::string& path, std::string* createDirectory)
{
    if (!name)
        return false;
    // Runs before location is rewritten for remove, so names for location 3 are confined on that
    // route as well. Other locations skip the check and take the name unchanged.
    if (location >= File::LocationResource && location <= File::LocationBundle
        && !isConfined(name, location == File::LocationResource))
        return false;
    // remove takes location 3 as a plain path (still confined as above).
    if (forRemove && location == File::LocationBundle)
        location = -1;

    switch (location) {
    case File::LocationResource:
        path = resolveResource(name);
        return true;
    case File::LocationDocuments:
    case File::LocationCaches: {
        std::string directory
            = location == File::LocationDocuments ? File::getDocumentsDirectory() : File::getCachesDirectory();
        // An empty directory would turn the name into a path from the root, so it is refused
        // instead.
        if (directory.empty())
            return false;
        path = joinDirectory(directory, name);
        if (path.size() > static_cast<size_t>(File::MaxPathLength))
            return false;
        if (createDirectory) {
            // Cuts at the last slash of the joined path, so folders inside the name are created
            // too: "saves/a.dat" asks for the "saves" folder under the location.
            size_t slash = path.rfind('/');
            *createDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
        return true;
    }
    case File::LocationBundle:
        path = File::getBundleDirectory() + "/" + name;
        return path.size() <= static_cast<size_t>(File::MaxPathLength);
    default:
        path = name;
        return true;
    }
}

} // namespace

File::File()
    : m_size(0)
    , m_openError(0)
    , m_handle(nullptr)
{
}

File::~File()
{
    close();
}

bool File::open(const char* name, int mode, int location)
{
    // One stream per object: reopening must not leak the old one.
    close();
    m_size = 0;
    // Set in advance so that an unknown mode and a refused name both leave EINVAL behind; later
    // steps overwrite it.
    m_openError = EINVAL;

    const char* streamMode;
    switch (mode) {
    case ModeRead:
        streamMode = "rb";
        break;
    case ModeWrite:
        streamMode = "w+b";
        break;
    case ModeUpdate:
        streamMode = "r+b";
        break;
    default:
        return false;
    }

    std::string path;
    std::string directory;
    if (!resolve(name, location, false, path, &directory))
        return false;
    if (!directory.empty())
        createDirectories(directory);

    std::FILE* handle = fopen(path.c_str(), streamMode);
    // "r+b" never creates a file, so a missing one is made by "w+b", which starts it empty.
    if (!handle && mode == ModeUpdate)
        handle = fopen(path.c_str(), "w+b");
    if (!handle) {
        m_openError = errno != 0 ? errno : EIO;
        return false;
    }

    if (mode == ModeRead) {
        // A directory opens as a stream here but reads nothing; a size that
        // does not fit 32 bits cannot be described to callers.
        struct stat info {};
        bool usable = fstat(fileno(handle), &info) == 0 && !S_ISDIR(info.st_mode);
        off_t size = -1;
        // The size is found by moving to the end, which is why the stream has to be rewound before
        // the caller reads.
        if (usable && fseeko(handle, 0, SEEK_END) == 0)
            size = ftello(handle);
        if (!usable || size < 0 || size > INT32_MAX) {
            m_openError = !usable ? EISDIR : EFBIG;
            fclose(handle);
            return false;
        }
        rewind(handle);
        // Only read mode sets a size; the writing modes leave it 0.
        m_size = static_cast<int>(size);
    }
    m_handle = handle;
    m_openError = 0;
    return true;
}

int File::close()
{
    if (!m_handle)
        return 0;
    // Buffered bytes are written out here, so a failed write may first show in this result; the
    // destructor drops it.
    int result = fclose(m_handle);
    m_handle = nullptr;
    return result;
}

int File::read(void* buffer, int length)
{
    if (!m_handle || !buffer || length <= 0)
        return 0;
    // A count below length means the end of the file or a read error; the two are not told apart.
    return static_cast<int>(fread(buffer, 1, static_cast<size_t>(length), m_handle));
}

int File::write(const void* buffer, int length)
{
    if (!m_handle || !buffer || length <= 0)
        return 0;
    return static_cast<int>(fwrite(buffer, 1, static_cast<size_t>(length), m_handle));
}

void File::seek(int offset)
{
    if (m_handle)
        fseek(m_handle, offset, SEEK_SET);
}

void File::remove(const char* name, int location)
{
    std::string path;
    if (resolve(name, location, true, path, nullptr))
        unlink(path.c_str());
}

// Works in a strict order: write, sync, set the mode, close, rename. The first error stops the
// later steps apart from the close, and the target is untouched until the rename.
int File::writeWholeFile(const char* name, int location, const void* bytes, size_t length, unsigned newFileMode,
                         bool keepMode)
{
    std::string path;
    std::string directory;
    // Null bytes are accepted with length 0, which leaves an empty file.
    if (!resolve(name, location, false, path, &directory) || (length > 0 && !bytes))
        return EINVAL;
    if (!directory.empty())
        createDirectories(directory);

    // The temporary sits beside the target so the rename stays on one file
    // system and replaces the target in one step.
    std::string temporary = path + ".tmp.XXXXXX";
    // mkstemp fills in the six X characters in place, so temporary holds the real name from here
    // on.
    int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    int error = 0;
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    size_t left = length;
    while (left > 0 && error == 0) {
        ssize_t written = ::write(fd, at, left);
        // A write may take only part of the bytes: of 10, 4 may go first, leaving 6 for the next
        // round. An interrupted call is repeated, and a result of 0 becomes ENOSPC so the loop
        // cannot spin forever.
        if (written > 0) {
            at += written;
            left -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            error = written < 0 ? errno : ENOSPC;
        }
    }
    // Without this sync, a crash could leave the new name pointing at contents that never reached
    // the disk.
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    // mkstemp makes the file owner-only; keep the old file's mode instead
    // when asked to, else give the requested one.
    if (error == 0) {
        struct stat old {};
        const bool exists = keepMode && stat(path.c_str(), &old) == 0;
        // The mask drops the file type bits: 0100644 becomes 0644. The mode is set on the
        // descriptor before the rename, so the target never appears under its final name with the
        // temporary's mode.
        const mode_t wanted = exists ? mode_t(old.st_mode & 07777) : mode_t(newFileMode & 07777);
        if (wanted != 0600 && fchmod(fd, wanted) != 0)
            error = errno;
    }
    // The descriptor is closed on every path, but its error counts only if nothing failed earlier,
    // so the first cause is returned.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    // Sync the folder too, so the rename itself survives a crash.
    size_t slash = path.rfind('/');
    // A bare name syncs ".", "/a" syncs "/", and "/d/a" syncs "/d".
    std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    // The target is already replaced by now, so a folder that cannot be opened or synced does not
    // turn the result into an error.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

bool File::resolvePath(const char* name, int location, std::string& path)
{
    // The null last argument is what keeps resolve from handing back a folder to create.
    return resolve(name, location, false, path, nullptr);
}

void File::setBundleDirectory(const char* path)
{
    Directories& dirs = directories();
    dirs.hasBundle = path != nullptr;
    dirs.bundle = path ? path : "";
}

std::string File::getBundleDirectory()
{
    const Directories& dirs = directories();
    // An override set to "" means the current directory; left empty, the joined paths would start
    // at the root.
    if (dirs.hasBundle)
        return dirs.bundle.empty() ? std::string(".") : dirs.bundle;
    const char* fromEnvironment = getenv("KV_DATA_DIR");
    if (fromEnvironment && fromEnvironment[0])
        return fromEnvironment;
    return kvDefaultDataDirectory();
}

void File::setUserDirectories(const char* documents, const char* caches)
{
    Directories& dirs = directories();
    dirs.hasDocuments = documents != nullptr;
    dirs.documents = documents ? documents : "";
    dirs.hasCaches = caches != nullptr;
    dirs.caches = caches ? caches : "";
}

std::string File::getDocumentsDirectory()
{
    const Directories& dirs = directories();
    // Returned even when empty, and resolve then refuses every name in this location.
    if (dirs.hasDocuments)
        return dirs.documents;
    return userDirectory("XDG_DATA_HOME", ".local/share");
}

std::string File::getCachesDirectory()
{
    const Directories& dirs = directories();
    if (dirs.hasCaches)
        return dirs.caches;
    return userDirectory("XDG_CACHE_HOME", ".cache");
}

} // namespace f
