// The local server's own text files read line by line: a line is taken only
// when every byte of it belongs to its numbers and names, NUL bytes
// included; a damaged bindings list or battle count is kept aside, a
// damaged link code line is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/AccountStore.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Writes small text files into a fresh temporary folder, opens an AccountStore on that folder and
// checks whether their content was taken or refused. One table drives the bindings, battle count
// and link code readers through the same loop; the second test covers account names, first as
// strings and then as folders. The fixture makes the folder before a test and removes it
// afterwards. A refused file shows by the copy kept beside it, so the folder has to be emptied
// between cases.
class AccountStoreLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "kv_store_lines_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        // Streaming a std::string writes its full length, NUL bytes included. The temporary stream
        // closes at the end of the statement, so the bytes are on disk before a store opens the
        // file.
        std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Files named "<name>.damaged-..." beside the accounts.
    size_t keptAside(const std::string& name) const
    {
        size_t count = 0;
        // Finding the text at position 0 is a prefix test: "battles.damaged-1" counts for
        // "battles", the plain "battles" file does not.
        for (const auto& item : fs::directory_iterator(folder))
            count += item.path().filename().string().rfind(name + ".damaged-", 0) == 0 ? 1 : 0;
        return count;
    }
    std::string folder;
};

TEST_F(AccountStoreLines, ALineIsTakenOnlyWhenEveryByteOfItIsRead)
{
    struct Case {
        const char* file; // "facebook", "battles" or "linkcodes"
        // A std::string rather than a char pointer, because the length must survive a NUL in the
        // middle.
        std::string bytes;
        bool read;
    };
    // Twelve characters; the last link code case puts a NUL in place of the final letter, so the
    // length still fits and only the byte is wrong.
    const std::string code = "abcdefghjkmn";
    // Cases holding a NUL need the s suffix, otherwise the literal would be cut at the first NUL
    // and test something else. One bad line spoils a whole bindings file: "abc 7" is not taken
    // either when the line before it is damaged.
    const Case cases[] = {
        {"facebook", "12345 5\nabc 7\n", true},
        {"facebook", "12345 5", true},
        {"facebook", "12345 5\0garbage\nabc 7\n"s, false},
        {"facebook", "12345 5\0\n"s, false},
        {"facebook", "12345 5x\n", false},
        {"facebook", "12345 +5\n", false},
        {"facebook", "12345  5\n", false},
        {"facebook", "12345 5 \n", false},
        {"facebook", "12345 5\r\n", false},
        {"facebook", "12345\0 5\n"s, false},
        {"battles", "42\n", true},
        {"battles", "42", true},
        {"battles", "42\0\n"s, false},
        {"battles", "42\0"s, false},
        {"battles", "42\n\0"s, false},
        {"battles", "42\n7\n", false},
        {"battles", " 42\n", false},
        {"battles", "-1\n", false},
        {"battles", "2147483647\n", false},
        {"battles", "12345678901234567\n", false},
        {"battles", "000000000000042\n\n", false},
        {"linkcodes", code + " 0 5 9999\n", true},
        {"linkcodes", code + " 0 5 9999", true},
        {"linkcodes", code + " 0 5 9999\0junk\n"s, false},
        {"linkcodes", code + " 0 5\0 9999\n"s, false},
        {"linkcodes", code + " 0 5 9999 \n", false},
        {"linkcodes", code + " 0  5 9999\n", false},
        {"linkcodes", code + " 0 5x 9999\n", false},
        {"linkcodes", code + " 0 5 +9999\n", false},
        {"linkcodes", code + " 0 99999999999 9999\n", false},
        {"linkcodes", "abcdefghjkm\0 0 5 9999\n"s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": \"" + c.bytes + "\" (" + std::to_string(c.bytes.size()) + " bytes)");
        // Copies kept aside by the previous case would otherwise be counted again in this one.
        for (const auto& item : fs::directory_iterator(folder))
            fs::remove_all(item.path());
        write(c.file, c.bytes);
        AccountStore store(folder, [](const std::string&) {});
        const std::string name = c.file;
        if (name == "facebook") {
            EXPECT_EQ(!store.readFacebookBindings().empty(), c.read);
            EXPECT_EQ(keptAside(name), c.read ? 0u : 1u);
        } else if (name == "battles") {
            // Every accepted battles case holds 42, so a refused file is told apart by the count
            // falling back to 0.
            EXPECT_EQ(store.readBattleCount(), c.read ? 42 : 0);
            EXPECT_EQ(keptAside(name), c.read ? 0u : 1u);
        } else {
            // Neither -1 is a value the line holds, so the 0 and 5 checked below must have come
            // from its second and third fields.
            int32_t high = -1, low = -1;
            EXPECT_EQ(store.findLinkCode(code, 100, high, low), c.read);
            if (c.read) {
                EXPECT_EQ(high, 0);
                EXPECT_EQ(low, 5);
            }
        }
    }
}

// Account folders and the names logins carry: "<high>-<low>", digits only.
TEST_F(AccountStoreLines, AnAccountNameIsDigitsDashDigitsAndNothingElse)
{
    struct Case {
        std::string text;
        bool read;
    };
    // The low part goes up to 2147483647, the largest int32_t; one more is refused rather than
    // wrapped.
    const Case cases[] = {
        {"0-5", true},        {"3-2147483647", true}, {"0-5\0"s, false}, {"0-5\0x"s, false},
        {"0-5x", false},      {" 0-5", false},        {"+0-5", false},   {"0-+5", false},
        {"0--5", false},      {"-0-5", false},        {"0-", false},     {"-5", false},
        {"0-2147483648", false}, {"0 5", false},      {"", false},
    };
    for (const Case& c : cases) {
        int32_t high = -1, low = -1;
        EXPECT_EQ(AccountStore::readAccountName(c.text, high, low), c.read) << c.text;
    }
    // Only "0-4" is a whole account name. Comparing the full list below proves that the other four
    // folders are skipped, not cut down to 6, 7, 8 or 9.
    for (const char* name : {"0-4", "0-6x", "+0-7", "0-+8", "0-9.bak"})
        fs::create_directories(folder + "/" + name);
    EXPECT_EQ(AccountStore(folder).accountLows(), std::vector<int32_t>{4});
}

} // namespace
