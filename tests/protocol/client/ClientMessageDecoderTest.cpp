#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/RecordingServerMessageDispatcher.h"
#include "support/StaticDataFixture.h"
#include "logic/client/ClientLogic.h"
#include "protocol/client/ClientMessageDecoder.h"
#include "protocol/client/ServerMessageReceiver.h"
#include "protocol/session/MessageManager.h"
#include "protocol/transport/RawMessage.h"
#include "protocol/wire/WireBuilders.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/WireTestSupport.h"
#include "protocol/wire/factory/LogicGameMessageFactory.h"
#include "protocol/wire/factory/LogicZentharMessageFactory.h"
#include "protocol/wire/factory/MessageTypeTable.h"

namespace {

using Outcome = kv::ClientMessageDecoder::Outcome;
using RawRecord = kv::ClientMessaging::RawRecord;

// A record holding a copy of bytes; frees whatever the decode left in it.
struct OwnedRecord {
    OwnedRecord(int32_t type, int32_t version, const Bytes& bytes)
    {
        record.type = type;
        record.version = version;
        record.length = static_cast<int32_t>(bytes.size());
        record.payload = new uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), record.payload);
    }
    ~OwnedRecord() { delete[] record.payload; }
    RawRecord record;
};

// A message of a table row filled from seed, and its encoded payload.
Bytes filledPayload(const MessageTypeRow& row, uint32_t seed, int32_t* version)
{
    OwnedMessage message(row.create());
    WireRandom random(seed * 7919u + static_cast<uint32_t>(row.type));
    fillRandomMessage(*message.message, random);
    *version = message.message->getMessageVersion();
    return encodedBytes(*message.message);
}

std::unique_ptr<RawMessage> sampleRawOf(const MessageTypeRow& row, uint32_t seed)
{
    OwnedMessage message(row.create());
    WireRandom random(seed * 7919u + static_cast<uint32_t>(row.type));
    fillRandomMessage(*message.message, random);
    return std::unique_ptr<RawMessage>(Zenthar::makeRawMessage(*message.message));
}

const MessageTypeRow& rowOf(int32_t type)
{
    const MessageTypeRow* row = MessageTypeTable::findCreatable(type);
    EXPECT_NE(row, nullptr) << type;
    return *row;
}

std::vector<const MessageTypeRow*> rowsWhere(bool (*keep)(const MessageTypeRow&))
{
    int32_t count = 0;
    const MessageTypeRow* rows = MessageTypeTable::getRows(&count);
    std::vector<const MessageTypeRow*> kept;
    for (int32_t i = 0; i < count; ++i) {
        if (keep(rows[i])) {
            kept.push_back(&rows[i]);
        }
    }
    return kept;
}

bool isCreatable(const MessageTypeRow& row) { return row.createdBy != MessageCreator::None; }
bool isGames(const MessageTypeRow& row) { return row.createdBy == MessageCreator::Game; }

constexpr int32_t kOwnHomeData = 24101;
constexpr int32_t kBattleResult = 20225;
constexpr int32_t kVisitedHomeData = 24113;

// The client logic wired to a decoder over the game's factory, as the game
// runs it, and one over the session factory chained to it, which makes
// every received type.
class ClientMessagesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(statictest::loadSample()); }

    LogicGameMessageFactory gameFactory;
    LogicZentharMessageFactory sessionFactory{false, &gameFactory};
    RecordingServerMessageDispatcher dispatcher;
    kv::ClientMessageDecoder gameDecoder{&gameFactory, &dispatcher};
    kv::ClientMessageDecoder anyDecoder{&sessionFactory, &dispatcher};
    kv::ClientLogic logic{kv::ClientServices{.messaging = &gameDecoder}};
    kv::ClientLogic anyLogic{kv::ClientServices{.messaging = &anyDecoder}};
};

// Encode, move the bytes into a raw record as the session does, decode:
// every type either factory makes comes back whole, with its version, and
// takes the record's bytes; the game's factory makes exactly its own.
TEST_F(ClientMessagesTest, EveryTypeRoundTripsThroughARawRecord)
{
    for (const MessageTypeRow* row : rowsWhere(isCreatable)) {
        SCOPED_TRACE(row->className);
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            int32_t version = 0;
            const Bytes bytes = filledPayload(*row, seed, &version);
            std::unique_ptr<RawMessage> raw = sampleRawOf(*row, seed);
            ASSERT_NE(raw, nullptr);
            RawRecord record{raw->getType(), raw->getVersion(), nullptr, raw->getLength()};
            record.payload = raw->releasePayload();
            OwnedMessage decoded(anyLogic.decodeMessage(record));
            ASSERT_NE(decoded.message, nullptr) << "seed " << seed;
            EXPECT_EQ(anyDecoder.getLastOutcome(), Outcome::Decoded);
            EXPECT_EQ(record.payload, nullptr);
            EXPECT_EQ(record.length, 0);
            EXPECT_EQ(decoded.message->getMessageType(), row->type);
            EXPECT_EQ(decoded.message->getMessageVersion(), version);
            EXPECT_EQ(decoded.message->getByteStream().getBytesLeft(), 0);
            EXPECT_EQ(encodedBytes(*decoded.message), bytes) << "seed " << seed;

            OwnedRecord game(row->type, version, bytes);
            OwnedMessage gameDecoded(logic.decodeMessage(game.record));
            EXPECT_EQ(gameDecoded.message != nullptr, isGames(*row));
            EXPECT_EQ(gameDecoder.getLastOutcome(), isGames(*row) ? Outcome::Decoded : Outcome::UnknownType);
            EXPECT_EQ(game.record.payload == nullptr, isGames(*row));
        }
    }
    EXPECT_EQ(anyDecoder.getRefusedCount() + gameDecoder.getRefusedCount(), 0);
    EXPECT_TRUE(dispatcher.messages.empty());
}

TEST_F(ClientMessagesTest, UnknownTypesGiveNullAndLeaveTheRecordAlone)
{
    kv::ClientMessageDecoder noFactory(nullptr, nullptr);
    kv::ClientLogic bare; // the null messaging of a logic wired to nothing
    for (int32_t type : {0, -1, 1, 10000, 99999, 0x7FFFFFFF}) {
        ASSERT_EQ(MessageTypeTable::findCreatable(type), nullptr);
        SCOPED_TRACE(type);
        OwnedRecord owned(type, 3, Bytes{1, 2, 3});
        uint8_t* const bytes = owned.record.payload;
        EXPECT_EQ(anyLogic.decodeMessage(owned.record), nullptr);
        EXPECT_EQ(anyDecoder.getLastOutcome(), Outcome::UnknownType);
        EXPECT_EQ(noFactory.decodeMessage(owned.record), nullptr);
        EXPECT_EQ(bare.decodeMessage(owned.record), nullptr);
        EXPECT_EQ(owned.record.payload, bytes);
        EXPECT_EQ(owned.record.length, 3);
    }
    // The own-home type is the game's, so a bare logic knows it neither.
    OwnedRecord home(kOwnHomeData, 0, Bytes{});
    EXPECT_EQ(bare.decodeMessage(home.record), nullptr);
    EXPECT_EQ(anyDecoder.getRefusedCount(), 0);
}

// Every cut of each game message's payload is refused as truncated and its
// bytes freed; records whose length cannot match their bytes are refused
// before any message sees them; huge counts never crash. Each refusal is
// counted, and nothing refused is dispatched.
TEST_F(ClientMessagesTest, TruncatedMalformedAndHostileRecordsAreRefused)
{
    int32_t refusals = 0;
    for (const MessageTypeRow* row : rowsWhere(isGames)) {
        SCOPED_TRACE(row->className);
        int32_t version = 0;
        const Bytes bytes = filledPayload(*row, 5, &version);
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            OwnedRecord owned(row->type, version, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
            EXPECT_EQ(logic.decodeMessage(owned.record), nullptr) << "cut " << cut;
            EXPECT_EQ(gameDecoder.getLastOutcome(), Outcome::Refused) << "cut " << cut;
            EXPECT_EQ(gameDecoder.getLastRefusal(), MessageDecodeResult::ReadError) << "cut " << cut;
            EXPECT_EQ(owned.record.payload, nullptr);
            ++refusals;
        }
        for (const Bytes& hostile : {Bytes{0x01, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F}, Bytes{0x01, 0x7F, 0xFF, 0xFF, 0xFF},
                                     Bytes{0x01, 0x00, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F}, Bytes(64, 0xFF)}) {
            OwnedRecord owned(row->type, version, hostile);
            OwnedMessage decoded(logic.decodeMessage(owned.record));
            EXPECT_EQ(decoded.message != nullptr, gameDecoder.getLastOutcome() == Outcome::Decoded);
            refusals += decoded.message == nullptr ? 1 : 0;
            EXPECT_EQ(owned.record.payload, nullptr);
        }
    }

    struct BadRecord {
        int32_t length;
        bool withBytes;
    };
    for (const BadRecord& bad : {BadRecord{-1, true}, BadRecord{-1, false}, BadRecord{4, false},
                                 BadRecord{-0x7FFFFFFF, true}}) {
        SCOPED_TRACE(bad.length);
        RawRecord record{kBattleResult, 0, bad.withBytes ? new uint8_t[4]{1, 0, 0, 0} : nullptr, bad.length};
        uint8_t* const bytes = record.payload;
        EXPECT_EQ(logic.decodeMessage(record), nullptr);
        EXPECT_EQ(gameDecoder.getLastOutcome(), Outcome::BadRecord);
        EXPECT_EQ(record.payload, bytes); // still the caller's to free
        EXPECT_EQ(record.length, bad.length);
        delete[] record.payload;
        ++refusals;
    }
    EXPECT_EQ(gameDecoder.getRefusedCount(), refusals);
    EXPECT_TRUE(dispatcher.messages.empty());
}

// The raw-message path: decoded game messages reach the dispatcher in the
// order received with their payloads; unknown, refused and malformed ones
// are dropped on the way, and every byte is freed (the sanitizers watch).
TEST_F(ClientMessagesTest, ReceivedMessagesReachTheDispatcherInOrder)
{
    int32_t homeVersion = 0;
    const Bytes home = filledPayload(rowOf(kOwnHomeData), 1, &homeVersion);
    const Bytes visited = filledPayload(rowOf(kVisitedHomeData), 2, &homeVersion);
    const Bytes result = filledPayload(rowOf(kBattleResult), 3, &homeVersion);
    const auto raw = [](int32_t type, const Bytes& bytes) {
        auto* copy = bytes.empty() ? nullptr : new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), copy);
        return std::make_unique<RawMessage>(type, 0, copy, static_cast<int32_t>(bytes.size()));
    };

    EXPECT_TRUE(kv::ServerMessageReceiver::receive(logic, raw(kOwnHomeData, home)));
    EXPECT_FALSE(kv::ServerMessageReceiver::receive(logic, raw(99999, home)));
    EXPECT_FALSE(kv::ServerMessageReceiver::receive(logic, raw(20108, Bytes{}))); // the session's own
    EXPECT_FALSE(kv::ServerMessageReceiver::receive(logic, raw(kVisitedHomeData, Bytes(visited.begin(), visited.end() - 1))));
    EXPECT_TRUE(kv::ServerMessageReceiver::receive(logic, raw(kBattleResult, result)));
    EXPECT_FALSE(kv::ServerMessageReceiver::receive(logic, nullptr));
    EXPECT_TRUE(kv::ServerMessageReceiver::receive(logic, raw(kVisitedHomeData, visited)));

    EXPECT_EQ(dispatcher.types(), (std::vector<int32_t>{kOwnHomeData, kBattleResult, kVisitedHomeData}));
    EXPECT_EQ(dispatcher.messages[0].payload, home);
    EXPECT_EQ(dispatcher.messages[1].payload, result);
    EXPECT_EQ(dispatcher.messages[2].payload, visited);
    EXPECT_EQ(gameDecoder.getRefusedCount(), 1);

    // handleServerMessage alone hands over a message the caller keeps.
    OwnedRecord again(kBattleResult, 0, result);
    OwnedMessage decoded(logic.decodeMessage(again.record));
    ASSERT_NE(decoded.message, nullptr);
    logic.handleServerMessage(*decoded.message);
    EXPECT_EQ(dispatcher.types().back(), kBattleResult);
}

} // namespace
