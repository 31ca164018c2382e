// Story files: their names, and a download that is damaged or too large is
// refused with the good file kept whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "menus/story/StoryFiles.h"
#include "tools/lib/ResourcePackWriter.h"

namespace {

// Checks how story files are named and what storeStoryFile leaves on disk after good and bad
// input. The store test builds small packs in memory, saves them under one id in a temporary
// folder of its own, and compares the bytes read back.
TEST(StoryFiles, NamesCarryAtLeastThreeDigits)
{
    EXPECT_EQ(kv::storyFileName(7), "story_007.bin");
    EXPECT_EQ(kv::storyFileName(12), "story_012.bin");
    EXPECT_EQ(kv::storyFileName(1234), "story_1234.bin");
}

class StoryFileStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kv-story-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }
    static std::vector<uint8_t> pack(const std::string& text)
    {
        f::ResourcePackWriter writer;
        writer.add("/picture.jpg", text.data(), static_cast<uint32_t>(text.size()), f::ResourcePackWriter::KindStored);
        return writer.build();
    }
    // A missing file reads as an empty vector, so a lost file fails the comparison with the good
    // bytes.
    std::vector<uint8_t> stored(int32_t id) const
    {
        std::ifstream in(m_folder + "/" + kv::storyFileName(id), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts the folder's entries whatever their names, so a leftover temporary file shows up as a
    // second one.
    size_t files() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(m_folder),
                                                 std::filesystem::directory_iterator()));
    }
    std::string m_folder;
};

TEST_F(StoryFileStore, BadDownloadsAreRefusedAndTheGoodFileStays)
{
    const std::vector<uint8_t> good = pack("the first story");
    std::string why;
    ASSERT_TRUE(kv::storeStoryFile(m_folder, 3, good.data(), good.size(), why)) << why;
    ASSERT_EQ(stored(3), good);

    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    // Same length, one changed byte: only a look at the content can tell it from the good file.
    flipped.back() ^= 0x55;
    const std::vector<uint8_t> sixteen(16, 0);
    // The text alone is as long as the ceiling, so what the pack adds around it takes the body
    // over.
    std::vector<uint8_t> huge = pack(std::string(static_cast<size_t>(kv::StoryBodyCeiling), 'x'));
    // The huge body must stay last: the check after the loop expects its reason, the one in MiB,
    // to be the text left in why.
    const std::vector<const std::vector<uint8_t>*> refused = {&cut, &flipped, &sixteen, &huge};
    for (const std::vector<uint8_t>* bad : refused) {
        EXPECT_FALSE(kv::storeStoryFile(m_folder, 3, bad->data(), bad->size(), why)) << bad->size();
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(stored(3), good) << "the good file is kept";
        EXPECT_EQ(files(), 1u) << "no temporary left";
    }
    EXPECT_NE(why.find("MiB"), std::string::npos) << why;

    // A good one replaces the old whole.
    const std::vector<uint8_t> next = pack("the second story");
    ASSERT_TRUE(kv::storeStoryFile(m_folder, 3, next.data(), next.size(), why)) << why;
    EXPECT_EQ(stored(3), next);
    EXPECT_EQ(files(), 1u);
}

}  // namespace
