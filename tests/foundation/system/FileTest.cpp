/*
 * Checks file access against a real temporary tree, covering how names map to paths, how streams
 * open, read and write, and how whole files are replaced. A name and a location are first resolved
 * to a path, and a refused name must touch nothing on disk. The directories used for resolving are
 * static state of the file class, so SetUp points them into the tree and TearDown resets them. The
 * helpers put and get go around the tested class, so results are confirmed independently. Several
 * tests depend on Linux behaviour such as file size limits, permissions and XDG folders.
 */
#include "foundation/system/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        const char* old = getenv(name);
        // A variable that was unset is not the same as one set to nothing, so its presence is kept
        // apart from its value.
        m_had = old != nullptr;
        // The value must be copied before setenv or unsetenv runs, as either may invalidate the
        // pointer from getenv.
        if (old)
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Nested instances for the same name unwind in reverse order of construction, so the
        // outermost one puts back the value from before the test.
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// A temporary tree: bundle/ exists, docs/ and caches/ are made on demand.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kvfileXXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real path only after the call. The ASSERT leaves SetUp before any directory is
        // set if that fails.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        bundle = root + "/bundle";
        docs = root + "/docs";
        caches = root + "/caches";
        // Only the bundle is made here; tests rely on docs and caches being absent until an open
        // creates them.
        fs::create_directory(bundle);
        f::File::setBundleDirectory(bundle.c_str());
        f::File::setUserDirectories(docs.c_str(), caches.c_str());
    }
    void TearDown() override
    {
        // The overrides would otherwise outlive the test and point later ones at a deleted tree.
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        // The error_code overload reports failure without throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static void put(const std::string& path, const std::string& text)
    {
        // Parents are made first because ofstream creates a file but no folders. An existing file
        // is truncated, so put also serves to reset content.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string get(const std::string& path)
    {
        // A file that cannot be opened yields an empty string, the same as an empty file. Tests
        // that must tell the two apart also check existence or the result of open.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Opens name for reading and returns its whole content; "<none>" when
    // it does not open.
    static std::string readAll(const char* name, int location)
    {
        f::File file;
        if (!file.open(name, f::File::ModeRead, location))
            return "<none>";
        // The buffer is sized from getSize, so the read below must return exactly that many bytes
        // to pass.
        std::string text(static_cast<size_t>(file.getSize()), '\0');
        if (!text.empty()) {
            EXPECT_EQ(file.read(&text[0], file.getSize()), file.getSize());
        }
        return text;
    }
    // A relative name of exactly length bytes in components short enough for
    // any file system.
    static std::string longName(size_t length, char fill)
    {
        std::string name;
        // Each round adds 99 fill characters and a slash, and the rest, at most 100 characters,
        // becomes the last component. For length 250 that is 100 + 100 + 50. The subtraction
        // cannot wrap, since 100 bytes are added only while more than 100 remain.
        while (length - name.size() > 100)
            name += std::string(99, fill) + "/";
        name += std::string(length - name.size(), fill);
        return name;
    }

    std::string root, bundle, docs, caches;
};

TEST_F(FileTest, DocumentsRoundTripAndDirectoryOnDemand)
{
    EXPECT_FALSE(fs::exists(docs));
    f::File file;
    ASSERT_TRUE(file.open("save.bin", f::File::ModeWrite, f::File::LocationDocuments));
    EXPECT_TRUE(fs::is_directory(docs));
    EXPECT_EQ(file.getSize(), 0);
    EXPECT_EQ(file.write("hello", 5), 5);
    // Closing comes before the check through get, which uses a separate stream and would not see
    // bytes still held in a buffer.
    EXPECT_EQ(file.close(), 0);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(get(docs + "/save.bin"), "hello");

    ASSERT_TRUE(file.open("save.bin", f::File::ModeRead, f::File::LocationDocuments));
    EXPECT_EQ(file.getSize(), 5);
    char buffer[16] = {};
    // A read may ask for more than is there: 16 are requested and 5 arrive. The zeroed buffer
    // supplies the terminator that the string comparison needs.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "hello");
    // seek counts from the start of the file, not from the current position at the end, so the
    // next two bytes are "el", at offsets 1 and 2.
    file.seek(1);
    EXPECT_EQ(file.read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "el");
}

TEST_F(FileTest, NameDirectoriesAreCreatedAlsoForReading)
{
    f::File file;
    // The open fails because the file is missing, yet its folder x is made on the way. Only remove
    // leaves missing folders alone.
    EXPECT_FALSE(file.open("x/y.dat", f::File::ModeRead, f::File::LocationDocuments));
    EXPECT_TRUE(fs::is_directory(docs + "/x"));

    ASSERT_TRUE(file.open("deep/er/z.bin", f::File::ModeWrite, f::File::LocationCaches));
    EXPECT_TRUE(fs::is_regular_file(caches + "/deep/er/z.bin"));
}

TEST_F(FileTest, UserDirectoryWithTrailingSlashJoinsOnce)
{
    std::string slashed = docs + "/";
    // The null second argument drops the caches override set in SetUp; this test only uses
    // documents.
    f::File::setUserDirectories(slashed.c_str(), nullptr);
    std::string path;
    ASSERT_TRUE(f::File::resolvePath("a.bin", f::File::LocationDocuments, path));
    EXPECT_EQ(path, docs + "/a.bin");
}

TEST_F(FileTest, UpdateModeCreatesMissingFileAndKeepsExisting)
{
    f::File file;
    ASSERT_TRUE(file.open("u.bin", f::File::ModeUpdate, f::File::LocationCaches));
    EXPECT_TRUE(fs::is_regular_file(caches + "/u.bin"));
    EXPECT_EQ(file.getSize(), 0);
    EXPECT_EQ(file.write("abcdef", 6), 6);
    file.close();

    ASSERT_TRUE(file.open("u.bin", f::File::ModeUpdate, f::File::LocationCaches));
    // Update mode starts with the old six bytes intact, so writing two at offset 2 turns abcdef
    // into abXYef without changing the length.
    file.seek(2);
    EXPECT_EQ(file.write("XY", 2), 2);
    file.close();
    EXPECT_EQ(get(caches + "/u.bin"), "abXYef");

    // Write mode truncates.
    ASSERT_TRUE(file.open("u.bin", f::File::ModeWrite, f::File::LocationCaches));
    file.close();
    EXPECT_EQ(get(caches + "/u.bin"), "");
}

TEST_F(FileTest, BundleResourceLookupOrder)
{
    // These files compete for the same names: a_b.bin and a/b.bin both answer to a/b.bin, and the
    // two fonts_main files both answer to fonts/main.
    put(bundle + "/a_b.bin", "flat");
    put(bundle + "/a/b.bin", "nested");
    put(bundle + "/fonts_main.bin", "font bin");
    put(bundle + "/fonts_main.ttf", "font ttf");
    put(bundle + "/face_x.ttf", "face");
    put(bundle + "/world/x.json", "json");
    put(bundle + "/data.bin", "pack");

    struct Case {
        const char* name;
        const char* found; // relative to the bundle
    };
    // Slashes are first turned into underscores, and that flat file wins over the nested one. A
    // name without an extension tries .bin before .ttf, so face/x reaches face_x.ttf only because
    // no face_x.bin exists. When nothing matches, the name is resolved as written, which is why
    // missing/file.bin still gives a path. A null entry marks a name that must be refused.
    const Case cases[] = {
        { "a/b.bin", "a_b.bin" },
        { "data.bin", "data.bin" },
        { "fonts/main", "fonts_main.bin" },
        { "fonts/main.ttf", "fonts_main.ttf" },
        { "face/x", "face_x.ttf" },
        { "face/x.ttf", "face_x.ttf" },
        { "/world/x.json", "world/x.json" },
        { "missing/file.bin", "missing/file.bin" },
        { "../data/pack/world/ComponentDefs.json", nullptr },
    };
    for (const Case& c : cases) {
        std::string path;
        bool resolved = f::File::resolvePath(c.name, f::File::LocationResource, path);
        // Success here means that the name is acceptable, not that the file exists.
        EXPECT_EQ(resolved, c.found != nullptr) << c.name;
        if (c.found && resolved) {
            EXPECT_EQ(path, bundle + "/" + c.found) << c.name;
        }
    }

    EXPECT_EQ(readAll("a/b.bin", f::File::LocationResource), "flat");
    // Removing the winner uncovers the next candidate, which shows that the lookup goes to the
    // disk each time instead of remembering an earlier answer.
    fs::remove(bundle + "/a_b.bin");
    EXPECT_EQ(readAll("a/b.bin", f::File::LocationResource), "nested");
    EXPECT_EQ(readAll("fonts/main", f::File::LocationResource), "font bin");
    fs::remove(bundle + "/fonts_main.bin");
    EXPECT_EQ(readAll("fonts/main", f::File::LocationResource), "font ttf");
    EXPECT_EQ(readAll("/world/x.json", f::File::LocationResource), "json");
    EXPECT_EQ(readAll("missing/file.bin", f::File::LocationResource), "<none>");
}

TEST_F(FileTest, BundleAndPlainLocations)
{
    put(bundle + "/readme.txt", "bundle");
    put(root + "/plain.bin", "plain");
    EXPECT_EQ(readAll("readme.txt", f::File::LocationBundle), "bundle");
    std::string plain = root + "/plain.bin";
    // 7, -1 and 4 are not named locations, so the absolute path is used unchanged and no bundle
    // lookup takes place.
    EXPECT_EQ(readAll(plain.c_str(), 7), "plain");
    EXPECT_EQ(readAll(plain.c_str(), -1), "plain");
    // Any other location takes the name as it is, ".." included.
    std::string dotted = bundle + "/../plain.bin";
    EXPECT_EQ(readAll(dotted.c_str(), 4), "plain");
}

TEST_F(FileTest, NamesLeavingTheirLocationAreRefused)
{
    put(root + "/sentinel", "keep");
    std::string sentinel = root + "/sentinel";

    struct Case {
        std::string name;
        bool allowedInResources; // location 0 only
    };
    // The check looks at components and not at where the path ends up: a/../b would stay inside
    // its folder and is still refused.
    const Case cases[] = {
        { "", false },
        { "..", false },
        { "../sentinel", false },
        { "a/../../sentinel", false },
        { "a/..", false },
        { "a/../b", false },
        { sentinel, true }, // resource names may start with "/"
    };
    for (const Case& c : cases) {
        for (int location = 0; location <= 3; ++location) {
            bool allowed = location == 0 && c.allowedInResources;
            std::string path;
            EXPECT_EQ(f::File::resolvePath(c.name.c_str(), location, path), allowed)
                << c.name << " @" << location;
            if (allowed) {
                // Stays inside the bundle: there is no such folder in it.
                EXPECT_EQ(path, bundle + sentinel) << c.name;
            }
            f::File file;
            // Update mode would create a missing file, so a wrongly accepted name would leave a
            // trace. The one accepted name fails as well, because its parent folder does not exist
            // in the bundle.
            EXPECT_FALSE(file.open(c.name.c_str(), f::File::ModeUpdate, location)) << c.name << " @" << location;
            EXPECT_FALSE(file.open(c.name.c_str(), f::File::ModeRead, location)) << c.name << " @" << location;
            f::File::remove(c.name.c_str(), location);
            // This catches both a changed and a deleted sentinel, as get returns an empty string
            // for a missing file.
            EXPECT_EQ(get(sentinel), "keep") << c.name << " @" << location;
        }
    }
    // Nothing was made in the user folders by refused names.
    EXPECT_FALSE(fs::exists(docs));
    EXPECT_FALSE(fs::exists(caches));
    EXPECT_FALSE(f::File().open(nullptr, f::File::ModeRead, 1));

    // Dots that are not a ".." component are plain names.
    for (const char* name : { "...", "..a", "a..", "a/./b", ".hidden" }) {
        std::string path;
        EXPECT_TRUE(f::File::resolvePath(name, f::File::LocationDocuments, path)) << name;
    }

    // The plain location removes what it is given.
    f::File::remove(sentinel.c_str(), 9);
    EXPECT_FALSE(fs::exists(sentinel));
}

TEST_F(FileTest, OverlongPathsAreRefusedNotCut)
{
    // The limit covers the whole path: the folder, one byte for the joining slash, then the name.
    // With a docs path of 30 bytes, the name may take MaxPathLength - 31.
    size_t room = static_cast<size_t>(f::File::MaxPathLength) - docs.size() - 1;
    std::string fits = longName(room, 'd');
    // The different fill letter gives this name its own first folder, so the check below cannot be
    // confused by the folders made for the name that fits.
    std::string tooLong = longName(room + 1, 'e');

    std::string path;
    ASSERT_TRUE(f::File::resolvePath(fits.c_str(), f::File::LocationDocuments, path));
    EXPECT_EQ(path.size(), static_cast<size_t>(f::File::MaxPathLength));
    f::File file;
    ASSERT_TRUE(file.open(fits.c_str(), f::File::ModeWrite, f::File::LocationDocuments));
    file.close();
    EXPECT_TRUE(fs::is_regular_file(path));

    EXPECT_FALSE(f::File::resolvePath(tooLong.c_str(), f::File::LocationDocuments, path));
    EXPECT_FALSE(file.open(tooLong.c_str(), f::File::ModeWrite, f::File::LocationDocuments));
    // The first component is 99 letters long. Its absence shows that the length is checked before
    // any folder is created.
    EXPECT_FALSE(fs::exists(docs + "/" + std::string(99, 'e')));

    size_t bundleRoom = static_cast<size_t>(f::File::MaxPathLength) - bundle.size() - 1;
    EXPECT_TRUE(f::File::resolvePath(longName(bundleRoom, 'b').c_str(), f::File::LocationBundle, path));
    EXPECT_FALSE(f::File::resolvePath(longName(bundleRoom + 1, 'b').c_str(), f::File::LocationBundle, path));
}

TEST_F(FileTest, ClosedFileIsInert)
{
    f::File file;
    // The nonzero content lets the later check of buffer[0] show that a refused read leaves the
    // buffer alone.
    char buffer[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_EQ(file.write(buffer, 4), 0);
    file.seek(3);
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.getSize(), 0);
    EXPECT_FALSE(file.open("absent.bin", f::File::ModeRead, f::File::LocationDocuments));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_EQ(buffer[0], 1);

    put(docs + "/four.bin", "four");
    ASSERT_TRUE(file.open("four.bin", f::File::ModeRead, f::File::LocationDocuments));
    // Zero, negative and null requests return 0 and do not move the position, since the next read
    // still gets all four bytes.
    EXPECT_EQ(file.read(buffer, 0), 0);
    EXPECT_EQ(file.read(buffer, -5), 0);
    EXPECT_EQ(file.read(nullptr, 4), 0);
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(file.read(buffer, 4), 0); // at the end
}

TEST_F(FileTest, ReopeningClosesPreviousStream)
{
    put(docs + "/a.bin", "first");
    put(docs + "/b.bin", "second!");
    f::File file;
    ASSERT_TRUE(file.open("a.bin", f::File::ModeRead, f::File::LocationDocuments));
    ASSERT_TRUE(file.open("b.bin", f::File::ModeRead, f::File::LocationDocuments));
    // Seven is the length of "second!", while a.bin has five bytes, so the size belongs to the new
    // stream.
    EXPECT_EQ(file.getSize(), 7);
    // A failed open leaves the object closed.
    EXPECT_FALSE(file.open("c.bin", f::File::ModeRead, f::File::LocationDocuments));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getSize(), 0);
}

TEST_F(FileTest, UnknownModesAndDirectoriesDoNotOpen)
{
    put(bundle + "/sub/inner.bin", "x");
    f::File file;
    // Modes outside the known ones must be refused before anything is created, as the missing
    // m.bin confirms.
    EXPECT_FALSE(file.open("m.bin", 3, f::File::LocationDocuments));
    EXPECT_FALSE(file.open("m.bin", -1, f::File::LocationDocuments));
    EXPECT_FALSE(fs::exists(docs + "/m.bin"));
    // On Linux the C library can open a folder for reading and fails only on the first read, so
    // open itself has to turn folders down.
    EXPECT_FALSE(file.open("sub", f::File::ModeRead, f::File::LocationBundle));
    EXPECT_FALSE(file.open(root.c_str(), f::File::ModeRead, 7));
    EXPECT_FALSE(file.open(root.c_str(), f::File::ModeUpdate, 7));
}

TEST_F(FileTest, RemoveResolvesLikeOpen)
{
    put(docs + "/d.bin", "d");
    put(caches + "/sub/c.bin", "c");
    put(bundle + "/r_s.bin", "r");
    f::File::remove("d.bin", f::File::LocationDocuments);
    f::File::remove("sub/c.bin", f::File::LocationCaches);
    // Resource names go through the same lookup for removal, so r/s.bin deletes the flat file
    // r_s.bin.
    f::File::remove("r/s.bin", f::File::LocationResource);
    EXPECT_FALSE(fs::exists(docs + "/d.bin"));
    EXPECT_FALSE(fs::exists(caches + "/sub/c.bin"));
    EXPECT_FALSE(fs::exists(bundle + "/r_s.bin"));
    // Removing what is not there, or a directory, does nothing.
    f::File::remove("d.bin", f::File::LocationDocuments);
    f::File::remove("sub", f::File::LocationCaches);
    EXPECT_TRUE(fs::is_directory(caches + "/sub"));
    // Unlike open, remove must not create the folders in the name.
    f::File::remove("nowhere/x.bin", f::File::LocationDocuments);
    EXPECT_FALSE(fs::exists(docs + "/nowhere"));
}

TEST_F(FileTest, FailedDirectoryCreationIsLoggedAndOpenFails)
{
    // A regular file in the middle of the path makes mkdir fail whatever the user's rights, so
    // this case also works as root.
    put(root + "/blocker", "a file where a folder should be");
    std::string blocked = root + "/blocker/docs";
    f::File::setUserDirectories(blocked.c_str(), nullptr);
    testing::internal::CaptureStderr();
    f::File file;
    EXPECT_FALSE(file.open("x.bin", f::File::ModeWrite, f::File::LocationDocuments));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("error creating directory: "), std::string::npos) << log;
}

TEST_F(FileTest, UserFoldersFollowXdgRules)
{
    std::string home = root + "/home";
    // HOME is moved into the tree because the defaults are built from it; otherwise the test would
    // write to the real user's folders.
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv dataEnv("XDG_DATA_HOME", nullptr);
    // The XDG rules accept absolute paths only, so this value is skipped and the cache falls back
    // to .cache under HOME.
    ScopedEnv cacheEnv("XDG_CACHE_HOME", "relative/ignored");
    // Dropping the overrides from SetUp lets the environment decide.
    f::File::setUserDirectories(nullptr, nullptr);

    EXPECT_EQ(f::File::getDocumentsDirectory(), home + "/.local/share/korvane");
    EXPECT_EQ(f::File::getCachesDirectory(), home + "/.cache/korvane");
    // Asking for a folder's path must not create it; only open does.
    EXPECT_FALSE(fs::exists(home));
    {
        // The second open closes the first stream and the end of the block closes the last one,
        // all before the files are checked.
        f::File file;
        ASSERT_TRUE(file.open("kvsave.bin", f::File::ModeWrite, f::File::LocationDocuments));
        ASSERT_TRUE(file.open("c/img.bin", f::File::ModeWrite, f::File::LocationCaches));
    }
    EXPECT_TRUE(fs::is_regular_file(home + "/.local/share/korvane/kvsave.bin"));
    EXPECT_TRUE(fs::is_regular_file(home + "/.cache/korvane/c/img.bin"));

    std::string data = root + "/xdgdata";
    std::string cache = root + "/xdgcache";
    ScopedEnv dataSet("XDG_DATA_HOME", data.c_str());
    ScopedEnv cacheSet("XDG_CACHE_HOME", cache.c_str());
    // No setter ran since the variables changed, so the environment is read on each query and not
    // cached.
    EXPECT_EQ(f::File::getDocumentsDirectory(), data + "/korvane");
    EXPECT_EQ(f::File::getCachesDirectory(), cache + "/korvane");

    // An override replaces only its own folder.
    f::File::setUserDirectories(docs.c_str(), nullptr);
    EXPECT_EQ(f::File::getDocumentsDirectory(), docs);
    EXPECT_EQ(f::File::getCachesDirectory(), cache + "/korvane");
}

TEST_F(FileTest, BundleDirectoryDefaults)
{
    std::string fromEnv = root + "/envdata";
    ScopedEnv dataDir("KV_DATA_DIR", fromEnv.c_str());
    f::File::setBundleDirectory(nullptr);
    // A null directory selects the default, and KV_DATA_DIR comes first in that choice.
    EXPECT_EQ(f::File::getBundleDirectory(), fromEnv);
    f::File::setBundleDirectory("");
    EXPECT_EQ(f::File::getBundleDirectory(), ".");
    ScopedEnv noDataDir("KV_DATA_DIR", nullptr);
    f::File::setBundleDirectory(nullptr);
    // Without the variable the default depends on the machine, so it is only required to be
    // non-empty and different from the earlier value.
    EXPECT_FALSE(f::File::getBundleDirectory().empty());
    EXPECT_NE(f::File::getBundleDirectory(), fromEnv);
}

// Names of the entries of a folder, sorted.
std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no fixed order, so sorting makes comparison with a
    // literal list reliable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileTest, WholeFileWriteReplacesTheTarget)
{
    const std::string bytes(70000, 'n');
    // The folder is made on demand, as for open.
    ASSERT_EQ(f::File::writeWholeFile("saves/kvsave.bin", f::File::LocationDocuments, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(get(docs + "/saves/kvsave.bin"), bytes);
    put(docs + "/saves/kvsave.bin", "old");
    // 0640 differs from the 0644 that a new file gets by default, so a replacement that lost the
    // old mode would show up.
    fs::permissions(docs + "/saves/kvsave.bin", fs::perms(0640));
    ASSERT_EQ(f::File::writeWholeFile("saves/kvsave.bin", f::File::LocationDocuments, "new", 3), 0);
    EXPECT_EQ(get(docs + "/saves/kvsave.bin"), "new");
    // The old file's mode is kept and no temporary is left behind.
    EXPECT_EQ(fs::status(docs + "/saves/kvsave.bin").permissions(), fs::perms(0640));
    EXPECT_EQ(listFolder(docs + "/saves"), std::vector<std::string>{"kvsave.bin"});
    // A null pointer is accepted together with size 0 and leaves an empty file instead of failing.
    ASSERT_EQ(f::File::writeWholeFile("saves/kvsave.bin", f::File::LocationDocuments, nullptr, 0), 0);
    EXPECT_EQ(get(docs + "/saves/kvsave.bin"), "");
    EXPECT_NE(f::File::writeWholeFile("../escape.bin", f::File::LocationDocuments, "x", 1), 0);
}

TEST_F(FileTest, WholeFileWriteGivesRequestedModes)
{
    // A new file takes the requested mode; an existing one keeps its own
    // unless the caller asks to tighten it.
    const std::string target = docs + "/secret.json";
    ASSERT_EQ(f::File::writeWholeFile("secret.json", f::File::LocationDocuments, "a", 1, 0600, false), 0);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    ASSERT_EQ(f::File::writeWholeFile("plain.json", f::File::LocationDocuments, "a", 1), 0);
    EXPECT_EQ(fs::status(docs + "/plain.json").permissions(), fs::perms(0644));
    fs::permissions(target, fs::perms(0644));
    // The final argument decides for an existing file: true keeps its 0644 despite the requested
    // 0600, and false in the next call applies 0600.
    ASSERT_EQ(f::File::writeWholeFile("secret.json", f::File::LocationDocuments, "b", 1, 0600, true), 0);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
    ASSERT_EQ(f::File::writeWholeFile("secret.json", f::File::LocationDocuments, "c", 1, 0600, false), 0);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    EXPECT_EQ(get(target), "c");
}

TEST_F(FileTest, FailedWholeFileWriteKeepsTheOldFile)
{
    // Each case breaks the write in another place; the old bytes must stay
    // and the temporary must be gone.
    enum Fault { FileSizeLimit, ReadOnlyFolder, TargetIsFolder };
    const struct {
        const char* what;
        Fault fault;
    } cases[] = {
        {"disk full halfway (file size limit)", FileSizeLimit},
        {"read-only folder", ReadOnlyFolder},
        {"rename onto a folder", TargetIsFolder},
    };
    // 256 KiB is four times the 64 KiB limit set below, so that case fails after part of the data
    // has been written.
    const std::string bytes(256 * 1024, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = root + "/out";
        // Each case starts from an empty folder, so the listing at the end shows only what this
        // case left behind.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string target = folder + (c.fault == TargetIsFolder ? "/taken" : "/pack.bin");
        if (c.fault == TargetIsFolder) {
            fs::create_directories(target);
            // The folder is given content so that the test can also show that a failed rename
            // leaves it untouched.
            put(target + "/inside", "old");
        } else {
            put(target, "old");
        }
        int error = 0;
        if (c.fault == FileSizeLimit) {
            // Writes past the limit fail with EFBIG once SIGXFSZ is ignored.
            rlimit old {};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit small = old;
            // Only the soft limit is lowered; the hard limit stays, so the process may raise it
            // again without special rights.
            small.rlim_cur = 64 * 1024;
            void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            error = f::File::writeWholeFile(target.c_str(), -1, bytes.data(), bytes.size());
            // The limit applies to the whole process and would hit later tests too. It is lifted
            // before the signal handler returns, so no write can meet the limit while the signal's
            // default action would end the process.
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, previous);
        } else if (c.fault == ReadOnlyFolder) {
            // Skipping before the permissions change leaves nothing to undo.
            if (geteuid() == 0)
                continue; // permissions do not stop root
            // The target itself stays writable, so overwriting it in place would succeed and lose
            // the old bytes. The write has to fail because no temporary can be added to the
            // folder.
            fs::permissions(folder, fs::perms(0555));
            error = f::File::writeWholeFile(target.c_str(), -1, bytes.data(), bytes.size());
            // Write permission must return before the next remove_all, which could not delete the
            // entries otherwise.
            fs::permissions(folder, fs::perms(0755));
        } else {
            error = f::File::writeWholeFile(target.c_str(), -1, bytes.data(), bytes.size());
        }
        EXPECT_NE(error, 0);
        if (c.fault == TargetIsFolder) {
            EXPECT_EQ(get(target + "/inside"), "old");
            EXPECT_EQ(listFolder(folder), std::vector<std::string>{"taken"});
        } else {
            EXPECT_EQ(get(target), "old");
            // The target must be the only entry, so a leftover temporary under any name fails the
            // test.
            EXPECT_EQ(listFolder(folder), std::vector<std::string>{"pack.bin"});
        }
    }
}

TEST_F(FileTest, FailedOpenKeepsItsReason)
{
    put(bundle + "/sub/inner.bin", "x");
    put(bundle + "/locked.bin", "x");
    // The file can still be deleted in TearDown, since removal needs rights on the folder and not
    // on the file.
    fs::permissions(bundle + "/locked.bin", fs::perms::none);
    const struct {
        const char* name;
        int location;
        int error;
    } cases[] = {
        {"missing.bin", f::File::LocationBundle, ENOENT},
        {"sub", f::File::LocationBundle, EISDIR},
        {"../x.bin", f::File::LocationBundle, EINVAL},
        {"sub/inner.bin", f::File::LocationBundle, 0},
        // Permissions do not stop root.
        {"locked.bin", f::File::LocationBundle, geteuid() == 0 ? 0 : EACCES},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps an earlier error from showing up in a later one, above
        // all in the row that expects 0.
        f::File file;
        file.open(c.name, f::File::ModeRead, c.location);
        // A refused name reports EINVAL and not ENOENT, so callers can tell a bad name from a
        // missing file.
        EXPECT_EQ(file.getOpenError(), c.error) << c.name;
    }
}

} // namespace
