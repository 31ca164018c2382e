// The seed corpora of the message and home fuzz targets (fuzz/corpus/NAME)
// stay what they claim to be: every message of a seed decodes whole with the
// session's factory, every home seed reads whole. A seed that no longer
// decodes only reaches the first refusal, however long the fuzzer runs.
// KV_UPDATE_SEEDS=1 writes the generated seeds again first (one or more
// messages of every kind a target takes, filled with lists and entries).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/StaticDataFixture.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"
#include "codec/ByteStream.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryRemovedMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "protocol/wire/clan/AllianceDataMessage.h"
#include "protocol/wire/clan/AllianceFullEntryUpdateMessage.h"
#include "protocol/wire/clan/AllianceListMessage.h"
#include "protocol/wire/clan/AllianceMemberMessage.h"
#include "protocol/wire/clan/AllianceMemberRemovedMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleOkMessage.h"
#include "protocol/wire/clan/JoinableAllianceListMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/AllianceStreamEntryRemovedMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/factory/MessageTypeTable.h"
#include "protocol/wire/ranking/AllianceLocalRankingListMessage.h"
#include "protocol/wire/ranking/AllianceRankingListMessage.h"
#include "protocol/wire/ranking/AvatarArenaRankingListMessage.h"
#include "protocol/wire/ranking/AvatarLocalRankingListMessage.h"
#include "protocol/wire/ranking/AvatarRankingListMessage.h"
#include "protocol/wire/ranking/CountryRankingListMessage.h"
#include "protocol/wire/replay/InboxCountMessage.h"
#include "protocol/wire/replay/InboxListMessage.h"
#include "protocol/wire/session/LoginFailedMessage.h"
#include "protocol/wire/session/LoginOkMessage.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"

namespace {

namespace fs = std::filesystem;

// Climbs two folders up from the test data folder, so root/tests/data leads to
// root/fuzz/corpus/NAME. KV_TEST_DATA_DIR must not end in a slash: parent_path() would first take
// off just the slash, and the result would lie one folder too deep.
fs::path corpusFolder(const char* target)
{
    return fs::path(KV_TEST_DATA_DIR).parent_path().parent_path() / "fuzz" / "corpus" / target;
}

// A file that cannot be opened gives empty bytes, not an error; the message test below then fails
// on its message count or on the smallest size.
Bytes readSeed(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeSeed(const char* target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(corpusFolder(target));
    std::ofstream(corpusFolder(target) / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The type tables of the targets that take "selector, version, length,
// payload" messages (fuzz/session_messages.cpp, clan_data.cpp, inbox.cpp).
struct SelectorTarget {
    const char* name;
    // The position in this list is what a seed stores as its selector byte, so the order is part
    // of the seed format. A type added at the front would make each stored selector point one type
    // too early.
    std::vector<int32_t> types;
};

// Shared by the writer and the reader of the seeds, so both number the types alike.
// writeMessageSeeds() takes session_messages by index 0 and clan_data by index 1, so these two
// must keep their places.
const std::vector<SelectorTarget>& selectorTargets()
{
    static const std::vector<SelectorTarget> targets = {
        {"session_messages",
         {LoginOkMessage::MESSAGE_TYPE, LoginFailedMessage::MESSAGE_TYPE, AllianceStreamMessage::MESSAGE_TYPE,
          AllianceRankingListMessage::MESSAGE_TYPE, AllianceLocalRankingListMessage::MESSAGE_TYPE,
          AvatarRankingListMessage::MESSAGE_TYPE, AvatarLocalRankingListMessage::MESSAGE_TYPE,
          AvatarArenaRankingListMessage::MESSAGE_TYPE, CountryRankingListMessage::MESSAGE_TYPE,
          AvatarStreamMessage::MESSAGE_TYPE, AvatarStreamEntryMessage::MESSAGE_TYPE}},
        {"clan_data",
         {AllianceDataMessage::MESSAGE_TYPE, AllianceMemberMessage::MESSAGE_TYPE,
          ChangeAllianceMemberRoleOkMessage::MESSAGE_TYPE, AllianceMemberRemovedMessage::MESSAGE_TYPE,
          AllianceFullEntryUpdateMessage::MESSAGE_TYPE, AllianceStreamMessage::MESSAGE_TYPE,
          AllianceStreamEntryMessage::MESSAGE_TYPE, AllianceStreamEntryRemovedMessage::MESSAGE_TYPE,
          AllianceCrownChestRefreshMessage::MESSAGE_TYPE, AllianceListMessage::MESSAGE_TYPE,
          JoinableAllianceListMessage::MESSAGE_TYPE}},
        {"inbox",
         {AvatarStreamMessage::MESSAGE_TYPE, AvatarStreamEntryMessage::MESSAGE_TYPE,
          AvatarStreamEntryRemovedMessage::MESSAGE_TYPE, InboxListMessage::MESSAGE_TYPE,
          InboxCountMessage::MESSAGE_TYPE}},
    };
    return targets;
}

// A message of type filled from seed (lists and entries included).
struct Filled {
    int32_t type;
    // Stored as a single byte in a seed, so it must lie in 0 to 255 to come back unchanged.
    int32_t version;
    Bytes payload;
};

// Makes one message through the factory, fills it from a random source started with seed, and
// encodes it. adjust runs after the fill, so the values it sets win over the random ones. A type
// the factory does not know is reported as a test failure and gives an empty payload.
Filled filledMessage(int32_t type, uint32_t seed, const std::function<void(QuillonMessage&)>& adjust = {})
{
    LogicGameMessageFactory game;
    LogicZentharMessageFactory factory(false, &game);
    OwnedMessage message(factory.createMessageByType(type));
    EXPECT_NE(message.message, nullptr) << type;
    if (message.message == nullptr)
        return {type, 0, {}};
    WireRandom random(seed);
    fillRandomMessage(*message.message, random);
    if (adjust)
        adjust(*message.message);
    return {type, message.message->getMessageVersion(), encodedBytes(*message.message)};
}

// Joins the messages into one input, each behind a four-byte header: position of its type in the
// target's list, version, and payload length with the high byte first. A message at position 3
// with version 1 and 300 payload bytes starts with 3, 1, 0x01, 0x2C.
Bytes selectorInput(const SelectorTarget& target, const std::vector<Filled>& messages)
{
    Bytes input;
    for (const Filled& m : messages) {
        size_t selector = 0;
        // The search ends at a match alone, so the type of each message must be in this target's
        // list.
        while (target.types[selector] != m.type)
            ++selector;
        // The length has two bytes: 65535 is the longest payload it can hold, and 65536 would be
        // stored as 0.
        EXPECT_LT(m.payload.size(), 0x10000u);
        input.push_back(static_cast<uint8_t>(selector));
        input.push_back(static_cast<uint8_t>(m.version));
        input.push_back(static_cast<uint8_t>(m.payload.size() >> 8));
        input.push_back(static_cast<uint8_t>(m.payload.size()));
        input.insert(input.end(), m.payload.begin(), m.payload.end());
    }
    return input;
}

void writeMessageSeeds()
{
    const auto loginOk = [](uint32_t seed) {
        return filledMessage(LoginOkMessage::MESSAGE_TYPE, seed, [](QuillonMessage& m) {
            static_cast<LoginOkMessage&>(m).setAccountId(LogicLong(0, 17));
        });
    };
    // The error code is set after the random fill, and for code 9 a redirect host too. With the
    // other codes the host stays as the fill left it.
    const auto loginFailed = [](int32_t code, uint32_t seed) {
        return filledMessage(LoginFailedMessage::MESSAGE_TYPE, seed, [code](QuillonMessage& m) {
            auto& failed = static_cast<LoginFailedMessage&>(m);
            failed.setErrorCode(code);
            if (code == 9)
                failed.setRedirectHost(std::make_unique<String>("game2.example"));
        });
    };
    for (const SelectorTarget& target : selectorTargets()) {
        const std::string name = target.name;
        // Messages other than the login replies count only after a login.
        const bool afterLogin = name == "session_messages";
        for (size_t k = 0; k < target.types.size(); ++k) {
            const int32_t type = target.types[k];
            // The two login replies get their own seeds after the loop.
            if (type == LoginOkMessage::MESSAGE_TYPE || type == LoginFailedMessage::MESSAGE_TYPE)
                continue;
            // Lists of entries get a few seeds: each draws other entry kinds.
            const bool list = type == AllianceStreamMessage::MESSAGE_TYPE || type == AvatarStreamMessage::MESSAGE_TYPE;
            // Lists get three numbered seeds, the other types one without a number. For the nine
            // session types left that makes 6 + 7 files, and with the six login seeds below 19,
            // under the 40 that the test allows.
            for (uint32_t seed = 1; seed <= (list ? 3u : 1u); ++seed) {
                std::vector<Filled> messages;
                if (afterLogin)
                    messages.push_back(loginOk(seed));
                // Seeds of one type differ by multiples of 7919, and types with the same seed
                // number differ by their type value, so neither share a random seed.
                messages.push_back(filledMessage(type, seed * 7919u + static_cast<uint32_t>(type)));
                writeSeed(target.name, "type_" + std::to_string(type) + (list ? "_" + std::to_string(seed) : ""),
                          selectorInput(target, messages));
            }
        }
    }
    const SelectorTarget& session = selectorTargets()[0];
    writeSeed("session_messages", "login_ok_full", selectorInput(session, {loginOk(3)}));
    for (int32_t code : {1, 7, 8, 9, 10})
        writeSeed("session_messages", "login_failed_" + std::to_string(code),
                  selectorInput(session, {loginFailed(code, static_cast<uint32_t>(code))}));
    // A clan's data, then its members changing.
    const SelectorTarget& clan = selectorTargets()[1];
    writeSeed("clan_data", "data_then_members",
              selectorInput(clan, {filledMessage(AllianceDataMessage::MESSAGE_TYPE, 11),
                                   filledMessage(AllianceMemberMessage::MESSAGE_TYPE, 12),
                                   filledMessage(AllianceMemberMessage::MESSAGE_TYPE, 13),
                                   filledMessage(ChangeAllianceMemberRoleOkMessage::MESSAGE_TYPE, 14),
                                   filledMessage(AllianceMemberRemovedMessage::MESSAGE_TYPE, 15)}));
    // The wire target: "type (2 bytes), version, payload" of the messages
    // with the deepest records.
    for (int32_t type : {AllianceDataMessage::MESSAGE_TYPE, AllianceStreamMessage::MESSAGE_TYPE,
                         AvatarStreamMessage::MESSAGE_TYPE, AllianceListMessage::MESSAGE_TYPE,
                         AvatarRankingListMessage::MESSAGE_TYPE, CountryRankingListMessage::MESSAGE_TYPE,
                         InboxListMessage::MESSAGE_TYPE, LoginOkMessage::MESSAGE_TYPE,
                         AllianceFullEntryUpdateMessage::MESSAGE_TYPE, OwnHomeDataMessage::MESSAGE_TYPE}) {
        const Filled m = filledMessage(type, 5u + static_cast<uint32_t>(type));
        // The type goes high byte first: 20000 would be written as 0x4E, 0x20. No length is
        // stored, since a single message fills the rest of the input.
        Bytes input = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), static_cast<uint8_t>(m.version)};
        input.insert(input.end(), m.payload.begin(), m.payload.end());
        writeSeed("wire_messages", "filled_" + std::to_string(type), input);
    }
}

// True when the factory knows the type, the decoder answers Ok and no byte is left over. The last
// check is needed because a decode can succeed with bytes unread, for example under a version
// lower than the one the payload was written for.
bool decodesWhole(int32_t type, int32_t version, const Bytes& payload)
{
    LogicGameMessageFactory game;
    LogicZentharMessageFactory factory(false, &game);
    OwnedMessage message(factory.createMessageByType(type));
    return message.message != nullptr && decodeBytes(*message.message, payload, version) == MessageDecodeResult::Ok &&
           message.message->getByteStream().getBytesLeft() == 0;
}

// The files come in no specified order, so the tests put the path in their traces. A missing
// folder throws, so the corpus must exist before a test lists it.
std::vector<fs::path> seedsOf(const char* target)
{
    std::vector<fs::path> seeds;
    for (const auto& item : fs::directory_iterator(corpusFolder(target)))
        seeds.push_back(item.path());
    return seeds;
}

TEST(FuzzSeeds, EveryMessageOfTheMessageSeedsDecodesWhole)
{
    ASSERT_TRUE(statictest::loadSample());
    if (const char* update = std::getenv("KV_UPDATE_SEEDS"); update != nullptr && std::string(update) == "1")
        writeMessageSeeds();
    for (const SelectorTarget& target : selectorTargets()) {
        const std::vector<fs::path> seeds = seedsOf(target.name);
        EXPECT_GE(seeds.size(), target.types.size()) << target.name << ": a seed of every kind";
        EXPECT_LE(seeds.size(), 40u) << target.name << ": the corpus stays small";
        for (const fs::path& path : seeds) {
            SCOPED_TRACE(path.string());
            const Bytes input = readSeed(path);
            size_t at = 0;
            int32_t count = 0;
            // Goes on while a whole header is left, for at most eight messages. One to three stray
            // bytes or a ninth message end the loop early, and the size comparison after it then
            // fails.
            for (; at + 4 <= input.size() && count < 8; ++count) {
                // The selector is taken modulo the list size, so each byte value lands in the
                // list: 12 with eleven types means position 1.
                const int32_t type = target.types[input[at] % target.types.size()];
                const size_t length = (size_t(input[at + 2]) << 8) | input[at + 3];
                // Has to end the test before the payload is copied, as the range below would
                // otherwise run past the end of the input.
                ASSERT_LE(at + 4 + length, input.size()) << "message " << count;
                EXPECT_TRUE(decodesWhole(type, input[at + 1], Bytes(input.begin() + long(at) + 4,
                                                                     input.begin() + long(at + 4 + length))))
                    << "message " << count << " of type " << type;
                at += 4 + length;
            }
            EXPECT_EQ(at, input.size()) << "whole messages only";
            // An empty file passes the comparison above with 0 equal to 0; this line is what
            // refuses it.
            EXPECT_GT(count, 0);
        }
    }
    for (const fs::path& path : seedsOf("wire_messages")) {
        SCOPED_TRACE(path.string());
        const Bytes input = readSeed(path);
        ASSERT_GE(input.size(), 3u);
        EXPECT_TRUE(decodesWhole((input[0] << 8) | input[1], input[2], Bytes(input.begin() + 3, input.end())));
    }
}

// The home targets' seeds (fuzz/home.cpp: the wire form, home_json.cpp: the
// saved form) read whole into the home those targets start from; a saved
// seed without a wire one gets it with KV_UPDATE_SEEDS=1.
TEST(FuzzSeeds, EveryHomeSeedReadsWhole)
{
    ASSERT_TRUE(statictest::loadSample());
    const bool update = std::getenv("KV_UPDATE_SEEDS") != nullptr && std::string(std::getenv("KV_UPDATE_SEEDS")) == "1";
    // Both loops prepare the home in the same way before reading into it: version 7 and a deck
    // made from three card ids and five -1. This has to match the home the fuzz targets start
    // from, or a seed could read whole here and not there.
    const auto startingHome = [](LogicGameHome& home) {
        home.setHomeVersion(7);
        const int32_t ids[LogicSpellDeck::SIZE] = {0, 1, 2, -1, -1, -1, -1, -1};
        home.setSpellDeck(LogicSpellDeck::createFromIds(ids));
    };
    for (const fs::path& path : seedsOf("home_json")) {
        SCOPED_TRACE(path.string());
        const Bytes text = readSeed(path);
        // The constructor gets the length in bytes and the number of code points. The two differ
        // for text beyond ASCII, where one letter can take two bytes.
        const String json(reinterpret_cast<const char*>(text.data()), static_cast<int32_t>(text.size()),
                          String::countCodePoints(reinterpret_cast<const char*>(text.data()),
                                                  static_cast<int32_t>(text.size())));
        std::unique_ptr<LogicJSONObject> object(LogicJSONParser::parseObject(json));
        // Text that does not parse is accepted up to two bytes; anything longer must be an object.
        if (object == nullptr) {
            EXPECT_LE(text.size(), 2u) << "only the bare seed is no object";
            continue;
        }
        LogicGameHome home;
        startingHome(home);
        EXPECT_TRUE(home.loadFromJSON(object.get())) << home.getLoadRefusal().field << ": "
                                                     << home.getLoadRefusal().reason;
        // Fills gaps and does not overwrite: a wire seed that exists stays as it is even when its
        // saved seed has changed, and must be deleted to be made anew.
        if (update && text.size() > 2 && !fs::exists(corpusFolder("home") / path.filename())) {
            ByteStream wire(256);
            ASSERT_TRUE(home.encode(wire));
            writeSeed("home", path.filename().string(),
                      Bytes(wire.getByteArray(), wire.getByteArray() + wire.getOffset()));
        }
        home.destruct();
    }
    // Runs after the saved seeds, so wire seeds written a moment ago are read back in the same
    // run.
    for (const fs::path& path : seedsOf("home")) {
        SCOPED_TRACE(path.string());
        const Bytes bytes = readSeed(path);
        ByteStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
        LogicGameHome home;
        startingHome(home);
        home.decode(in);
        EXPECT_FALSE(in.hasReadError()) << home.getLoadRefusal().reason;
        // A decode without a read error could still stop early, so the offset has to reach the
        // last byte.
        EXPECT_EQ(in.getOffset(), static_cast<int32_t>(bytes.size()));
        home.destruct();
    }
}

} // namespace
