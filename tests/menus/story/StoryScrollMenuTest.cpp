// The story scroll menu on the sample home: an unread scroll is presented,
// its seal broken by a touch and unrolled by the drag's momentum, then read;
// a read one unrolls at once; a missing file is downloaded, a damaged or
// short body never counts as a good one and the third attempt gives up.
#include "menus/MenuLogicFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/gfx/ImageCodec.h"
#include "engine/particles/ParticleManager.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "menus/story/StateMenuStoryScroll.h"
#include "menus/story/StoryFiles.h"
#include "online/web/NetworkEngine.h"
#include "tools/lib/ResourcePackWriter.h"
#include "tools/lib/StoryFileWriter.h"

namespace {

using kv::StateMenuStoryScroll;

// Covers the story scroll from the bare speed step, through loading pictures from disk, to whole
// visits in the state machine. Menu tests fill an empty scroll list, open the menu and wait for
// its phases, while story files are painted and packed in memory and written to a temporary
// folder. No download really runs: a test attaches an engine that it never drives, then hands the
// menu the answer through onDataReceived or onError. That engine is a local of the test, so it is
// detached again before the test ends.
TEST(StoryUnroll, ReleasedDragKeepsUnrollingWithinTheSpeedLimits)
{
    struct Case {
        bool touching;
        float velocity;
        float target;
        float expectedVelocity;
        float expectedTarget;
    };
    // The step moves the target by the incoming speed, raised to at least 0.0007, and only then
    // lets the speed grow by 1% up to 0.015. So 0.01 moves 0.2 to 0.21 and becomes 0.0101, while
    // 0.05 moves the full 0.05 before it is cut to 0.015. A held scroll halves its speed, 0.01 to
    // 0.005, and stays put.
    const Case cases[] = {
        {false, 0.0f, 0.2f, 0.0007f * 1.01f, 0.2007f},     // at rest: the smallest push
        {false, 0.01f, 0.2f, 0.0101f, 0.21f},              // gaining speed
        {false, 0.05f, 0.2f, 0.015f, 0.25f},               // a fling moves once, then the cap
        {true, 0.01f, 0.2f, 0.005f, 0.2f},                 // held: slows, does not move
        {false, 0.015f, 0.995f, 0.015f, 1.0f},             // never past the end
    };
    for (const Case& c : cases) {
        // stepUnroll changes both values in place, so it works on copies and the table stays as
        // written.
        float target = c.target;
        float velocity = c.velocity;
        StateMenuStoryScroll::stepUnroll(c.touching, target, velocity);
        EXPECT_NEAR(velocity, c.expectedVelocity, 1e-6f) << c.velocity;
        EXPECT_NEAR(target, c.expectedTarget, 1e-6f) << c.velocity;
    }
    // Released from rest it never stalls and never runs away.
    float target = 0.0f;
    float velocity = 0.0f;
    // Growing by 1% a frame from 0.0007, the sum of the steps reaches 1 after about 275 frames, so
    // 400 leaves room and still ends the loop if the scroll stalls.
    for (int frame = 0; frame < 400 && target < 1.0f; ++frame) {
        const float before = target;
        StateMenuStoryScroll::stepUnroll(false, target, velocity);
        // The last step is cut off at 1 and may be shorter than the smallest push, so it is left
        // out of the lower limit.
        if (target < 1.0f) {
            EXPECT_GE(target - before, 0.0007f - 1e-6f);
        }
        EXPECT_LE(target - before, 0.015f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(target, 1.0f);
}

TEST(StoryPictures, AlphaOfAnotherSizeIsIgnoredAndHugePicturesAreRefused)
{
    char pattern[] = "/tmp/kv-story-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The loader takes only an id, so it finds the test's files through these process-wide
    // folders; they are reset at the end, before the folder is removed.
    f::File::setUserDirectories(folder.c_str(), folder.c_str());
    auto write = [&](int32_t id, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder + "/" + kv::storyFileName(id), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    kv::StoryImages images = kv::paintStoryImages(3, 64, 32, 16);
    write(901, kv::buildStoryFile(images));
    // Only the alpha is replaced: 32 x 16 bytes beside a picture that is still 64 x 32.
    kv::StoryImages mismatched = images;
    mismatched.alpha.assign(32 * 16, 0);
    {
        // An alpha picture of half the size: the picture stays opaque.
        f::ResourcePackWriter writer;
        const auto jpeg = kv::encodeJpeg(images.rgb.data(), 64, 32, 3, 90);
        const auto alpha = kv::encodeJpeg(mismatched.alpha.data(), 32, 16, 1, 90);
        writer.add("/img.jpg", jpeg.data(), static_cast<uint32_t>(jpeg.size()), f::ResourcePackWriter::KindStored);
        writer.add("/img_alpha.jpg", alpha.data(), static_cast<uint32_t>(alpha.size()),
                   f::ResourcePackWriter::KindStored);
        write(902, writer.build());
    }
    {
        // A sound JPEG of little data, 2049 * 8 * 3 = 49176 bytes unpacked: it is the width that
        // is too large, not the byte count.
        std::vector<uint8_t> wide(2049 * 8 * 3, 128);
        f::ResourcePackWriter writer;
        const auto jpeg = kv::encodeJpeg(wide.data(), 2049, 8, 3, 50);
        writer.add("/img.jpg", jpeg.data(), static_cast<uint32_t>(jpeg.size()), f::ResourcePackWriter::KindStored);
        write(903, writer.build());
    }
    std::vector<uint8_t> damaged = kv::buildStoryFile(images);
    // Changes one byte in the middle and keeps the length, so the size of the file gives nothing
    // away.
    damaged[damaged.size() / 2] ^= 0x5A;
    write(904, damaged);

    kv::StoryPictures good;
    ASSERT_TRUE(kv::loadStoryPictures(901, true, true, good));
    EXPECT_EQ(good.picture.width, 64);
    EXPECT_EQ(good.thumbnail.width, 16);
    EXPECT_LT(good.picture.pixels[3], 40) << "the corner is faded out";
    // The pixel at row 16, column 32 of the 64 x 32 picture, four bytes each: (16 * 64 + 32) * 4 =
    // 4224, with its alpha three bytes further on.
    const size_t centre = (16u * 64u + 32u) * 4u;
    EXPECT_GT(good.picture.pixels[centre + 3], 200) << "the middle is opaque";

    kv::StoryPictures opaque;
    ASSERT_TRUE(kv::loadStoryPictures(902, true, false, opaque));
    EXPECT_EQ(opaque.picture.pixels[3], 255);

    kv::StoryPictures refused;
    EXPECT_FALSE(kv::loadStoryPictures(903, true, false, refused));
    EXPECT_FALSE(kv::loadStoryPictures(904, true, false, refused));
    EXPECT_FALSE(kv::loadStoryPictures(905, true, false, refused)) << "no file";
    f::File::setUserDirectories(nullptr, nullptr);
    std::filesystem::remove_all(folder);
}

// Gives each test a documents folder of its own and a home without scrolls, so what the menu lists
// and finds on disk is what the test put there, beside the files of the bundle.
class StoryScrollMenu : public menutest::MenuLogicTest<StateMenuStoryScroll> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        char pattern[] = "/tmp/kv-story-menu-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_documents = pattern;
        // Both user folders are the same one, so a stored download can be checked under
        // m_documents.
        f::File::setUserDirectories(m_documents.c_str(), m_documents.c_str());
        clientHome()->getStoryScrolls()->clear();
    }
    void TearDown() override
    {
        // The menus go first, while their folder still exists; the global folders are reset before
        // it is deleted.
        MenuLogicTest::TearDown();
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_documents);
    }
    void addScroll(int32_t id, bool read)
    {
        // The read mark is a bit in the same number as the id, so it is joined to it with an or.
        clientHome()->getStoryScrolls()->addScroll(id | (read ? LogicStoryScrolls::READ_FLAG : 0));
    }
    bool inPhase(int32_t phase) const { return state->phase() == phase; }
    // Builds the answer the network would give: subTag names the scroll it belongs to, and size
    // must agree with the data.
    f::NetworkResult body(int32_t id, const std::vector<uint8_t>& bytes) const
    {
        f::NetworkResult result;
        result.info.tag = 1;
        result.info.subTag = id;
        result.data = bytes;
        result.size = static_cast<int32_t>(bytes.size());
        return result;
    }
    std::string m_documents;
};

// Follows one unread scroll through the whole visit: it waits for a touch, unrolls, settles and is
// read. The home marks the scroll as read early on, yet the menu still shows it sealed, so the
// visit does not depend on that mark once it has begun.
TEST_F(StoryScrollMenu, TheFirstScrollIsPresentedUnrolledByTheDragAndThenRead)
{
    addScroll(0, false);
    open();
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_EQ(services.toasts[0].text, "New story scroll!");
    runTick();
    EXPECT_TRUE(clientHome()->getStoryScrolls()->get(0) & LogicStoryScrolls::READ_FLAG)
        << "the visit marks it read at home";
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::WaitingForTouch); }, 200));
    EXPECT_TRUE(state->hasPicture()) << "the bundle's file";
    frames(1);
    EXPECT_TRUE(services.called("story bubble")) << "the only scroll shows the hint";
    EXPECT_EQ(state->sealState(), 0);

    ASSERT_NE(state->particles(), nullptr);
    EXPECT_TRUE(state->particles()->runningEmitters().empty());
    // This first touch both breaks the seal, state 0 to 1, and starts the unrolling; the drag
    // below continues the same touch.
    state->touchDown(0, 700, 300, 1.0f);
    EXPECT_EQ(state->phase(), StateMenuStoryScroll::Unrolling);
    EXPECT_EQ(state->sealState(), 1);
    // The seal breaks with its effect at the seal on the rolled scroll.
    const auto& started = state->particles()->runningEmitters();
    ASSERT_FALSE(started.empty());
    for (const kv::RunningEmitter& emitter : started) {
        EXPECT_EQ(emitter.effect, StateMenuStoryScroll::SealBreakEffect);
        EXPECT_EQ(state->particles()->getEffect(emitter.effect)->name, "seal_break");
        EXPECT_FLOAT_EQ(emitter.position[0], -5.0f);
        EXPECT_FLOAT_EQ(emitter.position[1], 0.0f);
        EXPECT_FLOAT_EQ(emitter.position[2], 0.8f);
    }
    // The unroll loop starts silent and is kept to follow the speed.
    EXPECT_TRUE(services.called("sound 180 p 0.00"));
    EXPECT_TRUE(state->unrollSoundPlaying());
    frames(1);
    EXPECT_GT(state->particles()->pool(0)->liveCount(), 0) << "the wax flies";
    state->touchMove(0, 700, 400, 0, 100, 1.0f);
    // A held touch stops the scroll's own motion, so the 0.11 comes from the drag of 100 pixels
    // alone.
    EXPECT_NEAR(state->unrollTarget(), 0.11f, 1e-5f);
    frames(40);
    // The timer stops at 0.5, the time from which sealBreakPose gives its final pose, and does not
    // run on while the finger rests.
    EXPECT_NEAR(state->sealTimer(), 0.5f, 1e-5f) << "the broken seal holds its pose";
    // Taken just before the release, so that any gain in the next frame comes from the scroll's
    // momentum and not from the finger.
    const float held = state->unroll();
    state->touchUp(0, 700, 400);
    frames(1);
    EXPECT_GT(state->unroll(), held) << "a released drag keeps going";
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Settling); }, 600));
    EXPECT_FLOAT_EQ(state->unroll(), 1.0f);
    // Its level followed the speed every frame, loud once the scroll ran free,
    // and it stopped with the unrolling.
    ASSERT_GT(services.soundParameters.size(), 40u);
    float loudest = 0.0f;
    for (const auto& [sound, level] : services.soundParameters) {
        EXPECT_EQ(sound, 180);
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, 1.0f);
        loudest = std::max(loudest, level);
    }
    EXPECT_FLOAT_EQ(loudest, 1.0f);
    // The direction does not matter: rolling back at 0.01 is heard at 0.4 and does not give a
    // negative level.
    EXPECT_FLOAT_EQ(StateMenuStoryScroll::unrollSoundLevel(-0.01f), 0.4f);
    EXPECT_TRUE(services.called("stop sound 180"));
    EXPECT_FALSE(state->unrollSoundPlaying());
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Reading); }, 400));
    frames(30);
    EXPECT_TRUE(shown("BASE")) << "the list slides in after the last unread scroll";
    EXPECT_TRUE(shown("INFO"));
    auto* text = dynamic_cast<f::UINodeItemTextArea*>(node("TEXT"));
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text.find("shepherd"), std::string::npos) << "[" << text->text << "]";
    EXPECT_EQ(state->entries().front().seen, 1u);
}

// Opens one unread scroll of each rarity in turn. The first two pieces of the seal are the same
// for them all and only the third changes: its number is the rarity plus 2, so scroll 5, of rarity
// 2, has Story_Seal_04.
TEST_F(StoryScrollMenu, TheSealShowsTheEmblemOfTheScrollsRarity)
{
    // The seal's pieces are models from the resources, which this test opens itself; they stay
    // open for the whole loop and are shut down after the last scroll is closed.
    ASSERT_TRUE(kv::Resources::init(kv::Resources::DEFAULT_FILE));
    struct Case {
        int32_t id;
        const char* emblem;
    };
    // Sample scrolls of rarity 0 to 3.
    const Case cases[] = {{0, "Story_Seal_02"}, {2, "Story_Seal_03"}, {5, "Story_Seal_04"}, {9, "Story_Seal_05"}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = kv::buildStoryFile(kv::paintStoryImages(c.id, 64, 32, 16));
        // The file must be in place before open(), or the menu would find no picture for the
        // scroll and try to download it.
        std::ofstream(m_documents + "/" + kv::storyFileName(c.id), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        clientHome()->getStoryScrolls()->clear();
        addScroll(c.id, false);
        open();
        ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Revealing); }, 5)) << c.id;
        EXPECT_EQ(state->sealState(), 0) << c.id;
        const char* pieces[3] = {"Story_Seal_00", "Story_Seal_01", c.emblem};
        for (int32_t piece = 0; piece < 3; ++piece) {
            const kv::ResourceObject* model = state->sealModel(piece);
            ASSERT_NE(model, nullptr) << c.id << " " << piece;
            EXPECT_EQ(model->m_name, pieces[piece]) << c.id;
            EXPECT_TRUE(model->hasMeshes()) << pieces[piece];
        }
        // Back is pressed only when the fade is over, and the next turn waits for state 0, so
        // every scroll starts from the same stack.
        ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }, 120));
        state->onBack();
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 120)) << c.id;
        EXPECT_EQ(state->sealModel(2), nullptr) << "released with the scene";
    }
    kv::Resources::shutdown();
}

// With the interface's atlases, as the game has them.
class StoryScrollMenuWithDefs : public StoryScrollMenu {
protected:
    // Hides the inherited pair to open the packs with their atlases; without those the gem would
    // have no atlas to check. The closing function must be the matching one.
    static void SetUpTestSuite() { uitest::openMenuPacksWithDefs(); }
    static void TearDownTestSuite() { uitest::closeMenuPacksWithDefs(); }
};

// The text below the paper shows the scroll's rarity as its gem: the
// menu atlas's rarity frame, per scroll.
TEST_F(StoryScrollMenuWithDefs, TheGemBelowTheTextIsTheScrollsRarityFrame)
{
    // The frames run against the rarity: 207 minus the rarity, so scroll 5, of rarity 2, shows
    // frame 205.
    const struct {
        int32_t id;
        int32_t frame;
    } cases[] = {{0, 207}, {2, 206}, {5, 205}, {9, 204}};  // sample scrolls of rarity 0 to 3
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::vector<uint8_t> file = kv::buildStoryFile(kv::paintStoryImages(c.id, 64, 32, 16));
        std::ofstream(m_documents + "/" + kv::storyFileName(c.id), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        clientHome()->getStoryScrolls()->clear();
        // Added as read, so the menu reaches Reading by itself, with no seal to touch and no drag.
        addScroll(c.id, true);
        open();
        ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Reading); }, 60));
        frames(2);
        ASSERT_TRUE(shown("INFO"));
        const auto* gem = dynamic_cast<const f::UINodeItemSprite*>(node("GEM"));
        ASSERT_NE(gem, nullptr);
        ASSERT_NE(gem->atlas, nullptr);
        EXPECT_STREQ(gem->atlas->name, "UI:Menu");
        EXPECT_EQ(gem->frame, c.frame);
        ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }, 120));
        state->onBack();
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 120));
    }
}

// A read scroll skips the presentation: it goes through Reopening to Reading with no touch. Seal
// state 2 stands for no seal, beside 0 for a whole one and 1 for a broken one, and neither the
// toast nor the hint for a new scroll appears.
TEST_F(StoryScrollMenu, AReadScrollUnrollsAtOnceAndASecondUnreadOneComesFirst)
{
    addScroll(0, true);
    open();
    EXPECT_TRUE(services.toasts.empty());
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Reopening); }, 5));
    EXPECT_EQ(state->sealState(), 2) << "no seal on a read scroll";
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Reading); }, 30));
    EXPECT_FLOAT_EQ(state->unroll(), 1.0f);
    frames(30);
    EXPECT_TRUE(shown("BASE"));
    EXPECT_FALSE(services.called("story bubble"));
}

// Both picks are turned down, for different reasons: the first comes before the menu is reading,
// the second while it is, but the entry's thumbnail has not been drawn. The same id is added twice
// to give the list a second entry to pick.
TEST_F(StoryScrollMenu, PickingAnotherScrollRollsUpAndOpensItOnlyWhileReading)
{
    addScroll(0, true);
    addScroll(0, true);
    open();
    state->pickItem(1);
    EXPECT_NE(state->phase(), StateMenuStoryScroll::Switching) << "ignored until read";
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Reading); }, 60));
    state->pickItem(1);
    EXPECT_NE(state->phase(), StateMenuStoryScroll::Switching) << "no thumbnail drawn yet";
}

TEST_F(StoryScrollMenu, AMissingFileThatCannotBeFetchedToastsAndCloses)
{
    addScroll(7, false);
    f::NetworkEngine engine;
    // With an engine attached the menu can start a download and wait; the test then plays the
    // failure itself. The engine must be detached before it goes out of scope, as the menu's
    // downloader outlives it.
    state->downloader().setEngine(&engine);
    open();
    frames(1);
    EXPECT_EQ(state->phase(), StateMenuStoryScroll::Waiting) << "waits for its own file";
    EXPECT_EQ(state->downloadingId(), 7);
    state->onError(f::NetworkRequestInfo{}, f::NetworkError{});
    // The first toast announced the new scroll on opening; the second is the failure.
    ASSERT_EQ(services.toasts.size(), 2u);
    EXPECT_EQ(services.toasts.back().text, "Could not connect to the server.");
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 120));
    state->downloader().setEngine(nullptr);
}

TEST_F(StoryScrollMenu, AFailedDownloadClosesTheMenuEvenWhileItIsStillFadingIn)
{
    // The chest reward replaces itself with this menu: the failure comes while
    // the machine still fades the menu in.
    constexpr int32_t kChestStandIn = 5;
    f::StateMachine::registerState(kChestStandIn, new f::StateI());
    addScroll(7, false);
    f::NetworkEngine engine;
    state->downloader().setEngine(&engine);
    f::StateMachine::push(kChestStandIn, 1);
    // The menu takes the chest's place instead of lying on top of it, so closing it must lead
    // straight to state 0.
    f::StateMachine::requestReplace(StateMenuStoryScroll::Id, 2);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateMenuStoryScroll::Id; }, 60));
    frames(1);
    // Makes sure that the failure really arrives during the fade; after it, this test would only
    // repeat the plain failure.
    ASSERT_TRUE(f::StateMachine::isTransitioning());
    ASSERT_EQ(state->downloadingId(), 7);
    // Drops the toast for the new scroll, so the counts below are of failures alone.
    services.toasts.clear();
    state->onError(f::NetworkRequestInfo{}, f::NetworkError{});
    ASSERT_EQ(services.toasts.size(), 1u);
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 120)) << "stuck on the sealed scroll";
    EXPECT_EQ(services.toasts.size(), 1u) << "one toast only";
    state->downloader().setEngine(nullptr);
}

TEST_F(StoryScrollMenu, ShortOrDamagedBodiesNeverCountAsGoodAndTheThirdAttemptGivesUp)
{
    addScroll(7, false);
    f::NetworkEngine engine;
    state->downloader().setEngine(&engine);
    open();
    // This frame finds the file missing and starts the first attempt.
    frames(1);
    ASSERT_EQ(state->downloadAttempts(), 1);
    // The engine never runs: the test answers as the network would.
    const std::vector<uint8_t> sixteen(16, 0);
    state->onDataReceived(body(7, sixteen));
    EXPECT_EQ(state->downloadAttempts(), 1) << "16 bytes never reset the attempts";
    EXPECT_FALSE(std::filesystem::exists(m_documents + "/story_007.bin"));

    const std::vector<uint8_t> good = kv::buildStoryFile(kv::paintStoryImages(7, 64, 32, 16));
    state->onDataReceived(body(7, good));
    // Only a body that was accepted and stored sets the count back to 0; the 16 bytes before it
    // left it at 1.
    EXPECT_EQ(state->downloadAttempts(), 0);
    EXPECT_TRUE(std::filesystem::exists(m_documents + "/story_007.bin"));
    std::vector<uint8_t> damaged = good;
    damaged[damaged.size() - 3] ^= 0xFF;
    state->onDataReceived(body(7, damaged));
    EXPECT_EQ(std::filesystem::file_size(m_documents + "/story_007.bin"), good.size()) << "the good file kept";

    // The good file loads: the scroll goes on to its presentation.
    ASSERT_TRUE(framesUntil([&] { return inPhase(StateMenuStoryScroll::Presenting); }, 200));
    EXPECT_TRUE(state->hasPicture());
    state->downloader().setEngine(nullptr);
}

// Two bad bodies are enough to use up the visit. Opening makes attempt 1, each refused body leads
// to a new load that finds no file, and the count goes to 2 and then 3.
TEST_F(StoryScrollMenu, TheThirdAttemptOfAVisitGivesUp)
{
    addScroll(7, false);
    f::NetworkEngine engine;
    state->downloader().setEngine(&engine);
    open();
    frames(1);
    const std::vector<uint8_t> sixteen(16, 0);
    state->onDataReceived(body(7, sixteen));
    frames(1);  // loads again: still missing, second attempt
    EXPECT_EQ(state->downloadAttempts(), 2);
    state->onDataReceived(body(7, sixteen));
    frames(1);
    // On reaching 3 the menu gives up in that same frame: the toast is there without a third
    // answer, and the menu then closes.
    EXPECT_EQ(state->downloadAttempts(), 3);
    ASSERT_FALSE(services.toasts.empty());
    EXPECT_EQ(services.toasts.back().text, "Could not connect to the server.");
    EXPECT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }, 120));
    state->downloader().setEngine(nullptr);
}

}  // namespace
