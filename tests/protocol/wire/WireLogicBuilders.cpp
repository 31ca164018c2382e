// Seeded records of the rules layer for the messages that carry them:
// encoded commands, the two clan commands, members, clan chests, the home
// and its avatar.

#include "protocol/wire/WireBuilders.h"

#include "foundation/text/String.h"
#include "logic/alliance/AllianceMemberEntry.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/commands/LogicEncodedCommand.h"
#include "logic/commands/server/LogicJoinAllianceCommand.h"
#include "logic/commands/server/LogicLeaveAllianceCommand.h"
#include "logic/home/LogicGameHome.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "protocol/wire/WireRandom.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"

// randomEncodedCommand picks from such a list by index with below(size), so a list must not be
// empty: below would take a remainder by zero.
const std::vector<int32_t> kClientCommandTypes = {1, 2, 500, 509, 1000};
const std::vector<int32_t> kServerCommandTypes = {201, 206, 212, 276, 499};
const std::vector<int32_t> kAnyCommandTypes = {1, 2, 201, 212, 499, 504, 558, 1000, 4000};

std::unique_ptr<LogicEncodedCommand> randomEncodedCommand(WireRandom& r, const std::vector<int32_t>& types)
{
    auto command = std::make_unique<LogicEncodedCommand>();
    // With the five client types, a raw draw of 12 gives index 12 % 5 = 2 and so type 500.
    command->setType(types[static_cast<size_t>(r.below(static_cast<int32_t>(types.size())))]);
    command->setSortTick(r.vint());
    command->setGivenTick(r.vint());
    command->setExecuteTick(r.vint());
    const WireBytes payload = r.bytes(16);
    // One time in four there is no payload and the command keeps the one it was constructed with;
    // a payload that is present may still hold zero bytes. The vector dies on return, so this
    // relies on setPayload copying the bytes.
    if (payload.has_value()) {
        command->setPayload(payload->data(), static_cast<int32_t>(payload->size()));
    }
    return command;
}

void fillRandomCommands(WireList<LogicEncodedCommand>& list, WireRandom& r)
{
    // Null and empty lists are separate cases, and each comes up about one time in five: 1/5 for
    // null, then 4/5 x 1/4 for a list that gets no items.
    if (r.below(5) == 0) {
        list.reset();
        return;
    }
    list.makeEmpty();
    for (int32_t i = r.below(4); i > 0; --i) {
        list.add(randomEncodedCommand(r, kAnyCommandTypes));
    }
}

std::unique_ptr<LogicJoinAllianceCommand> randomJoinAllianceCommand(WireRandom& r)
{
    auto command = std::make_unique<LogicJoinAllianceCommand>();
    command->setAllianceId(new LogicLong(r.logicLong()));
    // The name is null one time in four. release() hands the raw pointer on and leaves nothing to
    // free here. WireRandom::string clips the 20, so a name has at most 12 letters.
    std::unique_ptr<String> name = r.nullableString(20);
    command->setAllianceName(name.release());
    command->setAllianceBadge(r.int32());
    command->setCreated(r.boolean());
    command->setServerCommandId(r.vint());
    command->setExecutorAccountId(r.logicLong());
    return command;
}

std::unique_ptr<LogicLeaveAllianceCommand> randomLeaveAllianceCommand(WireRandom& r)
{
    auto command = std::make_unique<LogicLeaveAllianceCommand>();
    command->setAllianceId(new LogicLong(r.logicLong()));
    command->setFlag(r.boolean());
    command->setServerCommandId(r.vint());
    command->setExecutorAccountId(r.logicLong());
    return command;
}

std::unique_ptr<AllianceMemberEntry> randomMember(WireRandom& r)
{
    auto member = std::make_unique<AllianceMemberEntry>();
    const LogicLong id = r.logicLong();
    // The setter gets the address of a local, not a heap object as in the clan commands, so it
    // must not hold on to the pointer.
    member->setAccountId(&id);
    if (r.boolean()) {
        const LogicLong extra = r.logicLong();
        member->setExtraId(&extra);
    }
    // Both texts stay owned by these locals and are freed on return, so the pointers passed below
    // are good only during the calls. Two statements fix which text is drawn first.
    const std::unique_ptr<String> text1 = r.nullableString(20);
    const std::unique_ptr<String> text2 = r.nullableString(20);
    member->setText1(text1.get());
    member->setText2(text2.get());
    // Values are numbered from 1, so VALUE_COUNT itself is the last valid number.
    for (int32_t number = 1; number <= AllianceMemberEntry::VALUE_COUNT; ++number) {
        member->setValue(number, r.vint());
    }
    member->setFlag1(r.boolean());
    member->setFlag2(r.boolean());
    return member;
}

void fillRandomMembers(WireList<AllianceMemberEntry>& list, WireRandom& r)
{
    if (r.below(5) == 0) {
        list.reset();
        return;
    }
    list.makeEmpty();
    for (int32_t i = r.below(4); i > 0; --i) {
        list.add(randomMember(r));
    }
}

std::unique_ptr<LogicClanChest> randomClanChest(WireRandom& r)
{
    auto chest = std::make_unique<LogicClanChest>();
    chest->setState(r.vint());
    chest->setTl(r.vint());
    chest->setPoints(r.vint());
    // The two times are drawn independently: the end may lie before the start, and either may be
    // negative.
    chest->setStartTime(r.int32());
    chest->setEndTime(r.int32());
    chest->setId(r.vint());
    chest->setEventTime(r.vint());
    chest->setNextEventTime(r.vint());
    return chest;
}

void fillRandomHomeData(OwnHomeDataMessage& m, WireRandom& r)
{
    OwnHomeDataMessage::OwnedHome home(new LogicGameHome());
    home->setHomeVersion(r.vint());
    home->setServerTimeOffset(r.int32());
    // Draws in statements of their own: the order of a call's arguments is
    // the compiler's (gcc's differs between -O0 and -O2), and the random
    // home must be the same in every build.
    const int32_t tvMajor = r.vint();
    const int32_t tvBuild = r.vint();
    const int32_t tvContent = r.vint();
    home->setTvVersion(tvMajor, tvBuild, tvContent);
    home->setEpicRequestCount(r.below(10));
    for (int32_t i = r.below(4); i > 0; --i) {
        home->addSeenReplay(r.vint());
    }
    // A home holds each card once: a repeated draw leaves the slot empty.
    int32_t ids[LogicSpellDeck::SIZE];
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        // -1 marks an empty slot. One slot in three is emptied on purpose, and then the second
        // draw is not made; otherwise the id is 0 to 19.
        int32_t id = r.below(3) == 0 ? -1 : r.below(20);
        // Only cards of the unit table: a home holding another is refused
        // when read (LogicHomeCheck), whatever its bytes.
        if (id >= 0 && LogicStaticTables::getUnit(id) == nullptr) {
            id = -1;
        }
        // With 4, -1, 7 already stored, a new 7 passes the first two and becomes -1 at the third.
        // Once -1, it stays -1 whatever follows.
        for (int32_t earlier = 0; earlier < slot; ++earlier) {
            id = ids[earlier] == id ? -1 : id;
        }
        ids[slot] = id;
    }
    home->setSpellDeck(LogicSpellDeck::createFromIds(ids));
    m.setHome(std::move(home));

    auto avatar = std::make_unique<LogicClientAvatar>();
    avatar->setAvatarId(r.logicLong());
    avatar->setAccountId(r.logicLong());
    avatar->setName(r.string(20));
    avatar->setScore(r.vint());
    avatar->setDiamonds(r.vint());
    // The three alliance fields are set together or not at all, so an avatar never gets a name or
    // role here without an id.
    if (r.boolean()) {
        avatar->setAllianceId(new LogicLong(r.logicLong()));
        avatar->setAllianceName(r.string(20));
        avatar->setAllianceRole(r.below(5));
    }
    for (int32_t i = r.below(4); i > 0; --i) {
        // The same type and data id can be drawn twice, in which case the count is set again for
        // that pair. Counts may be zero or negative.
        const int32_t type = r.below(LogicAvatar::COMMODITY_TYPE_COUNT);
        const int32_t dataId = 5000000 + r.below(8);
        const int32_t count = r.vint();
        avatar->setCommodityCount(type, dataId, count);
    }
    m.setAvatar(std::move(avatar));
    m.setValue(r.vint());
}
