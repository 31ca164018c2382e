// One table over every command type the two factories know: the factories
// hold exactly the rows below, and each command's byte-stream and JSON forms
// round-trip.

#include "support/LogicJSONTestSupport.h"
#include "support/logic/CommandTestSupport.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicServerCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One expected command type: which factory creates it and what a fresh object reports. Both
// factory flags may be true, as for 504 and 518, and then both objects are checked against this
// one row.
struct CommandRow {
    int32_t type;
    bool session; // factory S
    bool client;  // factory C
    // What getCommandValue() returns on a new command, before a setter or a decode has touched it.
    int32_t value;
    // Compared only when the created object is a LogicServerCommand; for other commands the column
    // is not looked at.
    bool serverFlag;
};

// Grows with every registered type.
const CommandRow kCommandRows[] = {
    {1, false, true, 100, false},   {2, false, true, 100, false},
    {201, true, false, 1, false},  {202, true, false, -1, false}, {203, true, false, 0, false},
    {204, true, false, 0, false},  {205, true, false, 2, false},  {206, true, false, 1, false},
    {207, true, false, 1, false},  {208, true, false, 1, true},   {210, false, true, 0, false},
    {211, false, true, 666, true}, {212, true, false, 0, false},  {214, true, false, 0, false},
    {221, true, false, 100, false}, {276, true, false, 0, true},   {500, false, true, 1, false},
    {501, false, true, 0, false},  {502, false, true, 0, false},  {503, false, true, 0, false},
    {504, true, true, 0, false},   {505, false, true, 0, false},  {506, false, true, 1, false},
    {507, false, true, 0, false},  {509, false, true, 0, false},  {511, false, true, 0, false},
    {512, true, false, 0, false},  {513, false, true, 0, false},  {514, true, false, 0, false},
    {515, true, false, 1, false},  {516, false, true, 0, false},  {517, false, true, 1, false},
    {518, true, true, 0, false},   {520, false, true, 0, false},  {521, true, false, 0, false},
    {522, true, false, 6, false},  {523, false, true, 1, false},  {524, true, false, 1, false},
    {525, true, false, 0, false},  {528, true, false, 0, false},  {530, true, false, 0, false},
    {537, true, false, 0, false},  {547, false, true, 1, false},  {548, false, true, 1, false},
    {549, false, true, 0, false},  {550, false, true, 1, false},  {551, false, true, 1, false},
    {552, false, true, 1, false},  {553, false, true, 1, false},  {554, false, true, 0, false},
    {555, false, true, 0, false},  {556, false, true, 1, false},  {557, false, true, 1, false},
    {558, false, true, 1, false},
#if KV_DEBUG_COMMANDS
    {1000, true, false, 1, false},
#endif
};

// Client commands whose own fields come before the executor.
constexpr int32_t kExecutorLastTypes[] = {515, 521, 522, 523, 530, 551};

// Upper end of the scan in the factory test. It has to stay above the largest type in the table,
// or that row is not probed and a stray registration beyond it goes unseen.
constexpr int32_t kHighestProbedType = 2000;

// Runs destruct() before delete, which the default deleter of unique_ptr would leave out. A
// command that a test has already destructed gets a second destruct() here, so commands must
// accept that.
struct CommandDeleter {
    void operator()(LogicCommand* command) const
    {
        if (command != nullptr) {
            command->destruct();
            delete command;
        }
    }
};
using OwnedCommand = std::unique_ptr<LogicCommand, CommandDeleter>;

// Makes a new command for a row. A row known to both factories comes from the session factory, so
// the round-trip tests below reach 504 and 518 through LogicCommandFactory.
OwnedCommand create(const CommandRow& row)
{
    return OwnedCommand(row.session ? LogicCommandFactory::createCommand(row.type)
                                    : kv::ClientLogic::createCommand(row.type));
}

// Result of one encode. The checksum is kept beside the bytes because the stream tracks it
// separately, so two encodings have to be compared on both.
struct Encoding {
    std::vector<uint8_t> bytes;
    int32_t checksum;
};

Encoding encodeCommand(const LogicCommand& command)
{
    ByteStream stream(64);
    command.encode(stream);
    return {commandtest::bytesOf(stream), stream.getCheckSum()};
}

// Random bytes leaning on 0x00 and 0xFF, so that length prefixes often say
// "empty" or "null" and a decode gets through.
std::vector<uint8_t> randomPayload(uint32_t seed, size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The generator below is a xorshift, which would stay at zero for ever if it started there;
    // the added 1 makes seed 0 start at 1. The same seed gives the same bytes, so a seed printed
    // by a failing check can be replayed.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const uint32_t pick = state % 10;
        // A pick of 0 to 5 gives 0x00, 6 gives 0xFF, and 7 to 9 take bits 8 to 15 of the state:
        // roughly 60, 10 and 30 percent of the bytes.
        b = pick < 6 ? 0 : pick < 7 ? 0xFF : static_cast<uint8_t>(state >> 8);
    }
    return bytes;
}

// Text form of a command, used to compare two commands without knowing their fields. The Owned
// wrapper releases the object that saveToJSON() hands back.
std::string jsonText(const LogicCommand& command)
{
    jsontest::Owned<LogicJSONObject> object(command.saveToJSON());
    return jsontest::write(object.get());
}

} // namespace

// Probes each number from -1 to the limit in both factories. Numbers without a row must give null,
// so a command that is registered but not listed fails just as a listed one that is not
// registered.
TEST(LogicCommandTypes, FactoriesHoldExactlyTheTable)
{
    for (int32_t type = -1; type <= kHighestProbedType; ++type) {
        const CommandRow* row = nullptr;
        for (const CommandRow& r : kCommandRows) {
            // Stays null when no row has this type. With two rows of the same type the later one
            // would win, so the table needs one row per type.
            row = r.type == type ? &r : row;
        }
        OwnedCommand session(LogicCommandFactory::createCommand(type));
        OwnedCommand client(kv::ClientLogic::createCommand(type));
        SCOPED_TRACE(type);
        EXPECT_EQ(session != nullptr, row != nullptr && row->session);
        EXPECT_EQ(client != nullptr, row != nullptr && row->client);
        // Both objects go through the same checks, so a type held by both factories must report
        // equal values from either.
        for (LogicCommand* command : {session.get(), client.get()}) {
            if (command == nullptr) {
                continue;
            }
            EXPECT_EQ(command->getCommandType(), type);
            EXPECT_EQ(command->getCommandValue(), row->value);
            EXPECT_TRUE(command->isCommandEnabled());
            EXPECT_FALSE(command->isInvalid());
            // The class and the number must agree: a type that isServerType() accepts has to be
            // built as a LogicServerCommand, and other types must not be.
            auto* server = dynamic_cast<LogicServerCommand*>(command);
            EXPECT_EQ(server != nullptr, LogicCommand::isServerType(type));
            if (server != nullptr) {
                EXPECT_EQ(server->getServerFlag(), row->serverFlag);
                EXPECT_EQ(server->getServerCommandId(), -1);
            }
        }
    }
}

// Pins the byte layout of a new command without spelling out its own fields: only the shared part,
// the server tail or the executor, is compared.
TEST(LogicCommandTypes, FreshCommandsEncodeTheirResetFields)
{
    for (const CommandRow& row : kCommandRows) {
        SCOPED_TRACE(row.type);
        OwnedCommand command = create(row);
        const Encoding fresh = encodeCommand(*command);
        if (LogicCommand::isServerType(row.type)) {
            // Fields first, then the tail: server id -1 and executor (0, 0);
            // the clan chest alone writes the tail first.
            ByteStream tail(8);
            // A vint of -1 is the single byte 0x7F and a vint of 0 is one zero byte, so the
            // expected tail is 0x7F, 0, 0.
            tail.writeVInt(-1);
            tail.writeVInt(0);
            tail.writeVInt(0);
            const std::vector<uint8_t> expected = commandtest::bytesOf(tail);
            // Has to come before the iterator arithmetic: with fewer bytes than the tail, end()
            // minus its size would point before the buffer.
            ASSERT_GE(fresh.bytes.size(), expected.size());
            const auto at = row.type == 276 ? fresh.bytes.begin() : fresh.bytes.end() - expected.size();
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), at));
        } else {
            // The executor (0, 0) first, or last for the commands that write
            // their own fields first.
            ASSERT_GE(fresh.bytes.size(), 2u);
            const bool executorLast = std::find(std::begin(kExecutorLastTypes), std::end(kExecutorLastTypes),
                                                row.type) != std::end(kExecutorLastTypes);
            // The executor (0, 0) takes two bytes, so a 7-byte encoding with the executor last has
            // it at offsets 5 and 6.
            const size_t at = executorLast ? fresh.bytes.size() - 2 : 0;
            EXPECT_EQ(fresh.bytes[at], 0);
            EXPECT_EQ(fresh.bytes[at + 1], 0);
        }
        // A reset after changes encodes as fresh again.
        command->setExecutorAccountId(LogicLong(3, 4));
        // destruct() doubles as the reset: the executor (3, 4) set above must be gone, or the two
        // encodings differ.
        command->destruct();
        EXPECT_EQ(encodeCommand(*command).bytes, fresh.bytes);
    }
}

// Feeds each command 800 inputs. Seed 0 is its own fresh encoding, 1 to 399 are random payloads of
// 8 to 47 bytes, and 400 to 799 are the fresh encoding with one byte overwritten. Whatever decodes
// must then survive encode, decode and encode unchanged.
TEST(LogicCommandTypes, ByteStreamRoundTripsToEqualBytesAndChecksum)
{
    for (const CommandRow& row : kCommandRows) {
        SCOPED_TRACE(row.type);
        int32_t decoded = 0;
        const std::vector<uint8_t> fresh = encodeCommand(*create(row)).bytes;
        for (uint32_t seed = 0; seed < 800; ++seed) {
            std::vector<uint8_t> input;
            if (seed == 0) {
                input = fresh;
            } else if (seed < 400) {
                input = randomPayload(seed, 8 + seed % 40);
            } else {
                // The fresh encoding with one byte changed.
                input = fresh;
                // With a 5-byte encoding, seed 400 overwrites index 0 with the low byte of 12400,
                // which is 112. The modulo keeps the index inside the buffer.
                input[seed % input.size()] = static_cast<uint8_t>(seed * 31u);
            }
            OwnedCommand first = create(row);
            ByteStream in(input.data(), static_cast<int32_t>(input.size()));
            // A refused input is no failure, since most of these bytes were not made by an
            // encoder; it only does not count as decoded.
            if (!first->decodeChecked(in)) {
                continue;
            }
            ++decoded;
            // The first re-encoding, not the input, is the reference. An accepted input may carry
            // bytes after the command that the decoder never reads.
            const Encoding once = encodeCommand(*first);
            OwnedCommand second = create(row);
            ByteStream again(once.bytes.data(), static_cast<int32_t>(once.bytes.size()));
            ASSERT_TRUE(second->decodeChecked(again)) << "seed " << seed;
            const Encoding twice = encodeCommand(*second);
            EXPECT_EQ(twice.bytes, once.bytes) << "seed " << seed;
            EXPECT_EQ(twice.checksum, once.checksum) << "seed " << seed;
            // The decoder must consume exactly what the encoder wrote; a field missing on one side
            // would show up here.
            EXPECT_EQ(again.getOffset(), static_cast<int32_t>(once.bytes.size()));
        }
        // The fresh encoding and a good share of the random ones decode.
        EXPECT_GT(decoded, 10);
    }
}

// Cuts a valid encoding at each length from zero to one byte short of the whole. Each cut must
// fail, so a decoder may not fill in defaults for fields that are not there.
TEST(LogicCommandTypes, TruncatedPayloadsMarkTheCommandInvalid)
{
    for (const CommandRow& row : kCommandRows) {
        SCOPED_TRACE(row.type);
        OwnedCommand command = create(row);
        command->setExecutorAccountId(LogicLong(1, 2));
        const Encoding full = encodeCommand(*command);
        for (size_t cut = 0; cut < full.bytes.size(); ++cut) {
            OwnedCommand reader = create(row);
            // The buffer still holds the full encoding behind the cut, so only the length given to
            // the stream tells the reader where to stop.
            ByteStream in(full.bytes.data(), static_cast<int32_t>(cut));
            EXPECT_FALSE(reader->decodeChecked(in)) << "cut " << cut;
            EXPECT_TRUE(reader->isInvalid());
        }
    }
}

TEST(LogicCommandTypes, JsonSaveLoadSaveGivesEqualTextWithTheExecutorFirst)
{
    for (const CommandRow& row : kCommandRows) {
        SCOPED_TRACE(row.type);
        OwnedCommand command = create(row);
        // A negative high half checks that the sign survives the trip through text.
        command->setExecutorAccountId(LogicLong(-7, 123456));
        jsontest::Owned<LogicJSONObject> saved(command->saveToJSON());
        // The two getKey() calls below need at least two entries, so a shorter object ends the
        // test here.
        ASSERT_GE(saved->getObjectCount(), 2);
        EXPECT_STREQ(saved->getKey(0)->c_str(), "idHi");
        EXPECT_STREQ(saved->getKey(1)->c_str(), "idLo");
        const std::string text = jsontest::write(saved.get());

        OwnedCommand loaded = create(row);
        jsontest::Owned<> parsed = jsontest::parse(text);
        // The cast relies on the root being an object, which holds because the text was written
        // from one.
        loaded->loadFromJSON(static_cast<const LogicJSONObject*>(parsed.get()));
        EXPECT_EQ(loaded->getExecutorAccountId().higherInt, -7);
        EXPECT_EQ(loaded->getExecutorAccountId().lowerInt, 123456);
        // Equal text covers the command's own fields too: one that is saved but not loaded again
        // would show its reset value, unless it was still at that value.
        EXPECT_EQ(jsonText(*loaded), text);
    }
}

// Each half of the executor is loaded on its own: {"idLo":9} turns (5, 6) into (5, 9), and a null
// object leaves the high half at 5.
TEST(LogicCommandTypes, JsonWithoutTheExecutorKeepsItsHalves)
{
    OwnedCommand command(LogicCommandFactory::createCommand(201));
    command->setExecutorAccountId(LogicLong(5, 6));
    jsontest::Owned<> onlyLow = jsontest::parse(R"({"idLo":9})");
    command->loadFromJSON(static_cast<const LogicJSONObject*>(onlyLow.get()));
    EXPECT_EQ(command->getExecutorAccountId().higherInt, 5);
    EXPECT_EQ(command->getExecutorAccountId().lowerInt, 9);
    command->loadFromJSON(nullptr);
    EXPECT_EQ(command->getExecutorAccountId().higherInt, 5);
}

TEST(LogicCommandTypes, ClientDecodeBuildsOnlyKnownTypesFromWholePayloads)
{
    OwnedCommand source(kv::ClientLogic::createCommand(211));
    source->setExecutorAccountId(LogicLong(0, 42));
    const Encoding bytes = encodeCommand(*source);
    OwnedCommand decoded(kv::ClientLogic::decodeCommand(211, bytes.bytes.data(), static_cast<int32_t>(bytes.bytes.size())));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getExecutorAccountId().lowerInt, 42);
    // Type 212 belongs to the session factory only, so the client decoder gives null whatever the
    // bytes hold.
    EXPECT_EQ(kv::ClientLogic::decodeCommand(212, bytes.bytes.data(), 3), nullptr);
    // The type is known here, but three bytes are too few for this command, and a partly read
    // command is not handed out.
    EXPECT_EQ(kv::ClientLogic::decodeCommand(211, bytes.bytes.data(), 3), nullptr);
    EXPECT_EQ(kv::ClientLogic::decodeCommand(211, nullptr, 0), nullptr);
}
