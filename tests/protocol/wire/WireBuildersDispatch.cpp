// Fillers of the classes written by hand: entry lists, donations and the
// messages whose fields have their own rules.

#include "protocol/wire/WireBuilders.h"

#include "protocol/wire/WireRandom.h"
#include "protocol/wire/account/SetDeviceTokenMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryFactory.h"
#include "protocol/wire/avatarstream/AvatarStreamEntryMessage.h"
#include "protocol/wire/avatarstream/AvatarStreamMessage.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"
#include "protocol/wire/clan/AllianceCrownChestRefreshMessage.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicClanChest.h"
#include "protocol/wire/clanstream/AllianceStreamEntryMessage.h"
#include "protocol/wire/clanstream/AllianceStreamMessage.h"
#include "protocol/wire/clanstream/CoOpenStreamEntry.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/StreamEntryFactory.h"
#include "protocol/wire/home/VisitHomeMessage.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"
#include "protocol/wire/replay/BattleReportStreamMessage.h"
#include "protocol/wire/social/AvatarOnlineStatusListMessage.h"

namespace {

// Each value goes to StreamEntryFactory and the result is dereferenced unchecked, so list only
// types the factory can build. The length is repeated as below(8) in randomStreamEntry; a ninth
// type is never drawn until that bound grows too.
const int32_t kClanTypes[] = {1, 2, 3, 4, 5, 6, 10, 11};
// Type 8 is left out, so the twelve values are not a plain range and are drawn by index. The bound
// below(12) in randomAvatarStreamEntry must match the length.
const int32_t kAvatarTypes[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};

// A deck of first-level cards in some slots, or none.
std::unique_ptr<LogicSpellDeck> randomDeck(WireRandom& r)
{
    // One draw in three gives no deck, so callers must accept null or replace it.
    if (r.below(3) == 0) {
        return nullptr;
    }
    int32_t ids[LogicSpellDeck::SIZE];
    for (int32_t& id : ids) {
        // About a third of the slots get -1 and stay empty; the rest get an id from 0 to 19. Slots
        // are drawn independently, so an id can repeat within a deck.
        id = r.below(3) == 0 ? -1 : r.below(20);
    }
    std::unique_ptr<LogicSpellDeck> deck(LogicSpellDeck::createFromIds(ids));
    deck->setExtraInt(r.vint());
    return deck;
}

std::unique_ptr<StreamEntry> randomStreamEntry(WireRandom& r)
{
    auto entry = StreamEntryFactory::createStreamEntryByType(kClanTypes[r.below(8)]);
    fillRandomStreamEntry(*entry, r);
    return entry;
}

std::unique_ptr<AvatarStreamEntry> randomAvatarStreamEntry(WireRandom& r)
{
    auto entry = AvatarStreamEntryFactory::createAvatarStreamEntryByType(kAvatarTypes[r.below(12)]);
    fillRandomAvatarStreamEntry(*entry, r);
    return entry;
}

// Make is called with the generator once per entry, so a plain function and a lambda both fit.
template <class T, class Make>
void fillEntryList(WireList<T>& list, WireRandom& r, Make make)
{
    // Null and empty are separate cases: one time in five the list is reset, otherwise it exists
    // and gets zero to four entries. A second draw of 0 therefore leaves an empty list, not a null
    // one.
    if (r.below(5) == 0) {
        list.reset();
        return;
    }
    list.makeEmpty();
    for (int32_t i = r.below(5); i > 0; --i) {
        list.add(make(r));
    }
}

} // namespace

void fillRandomStreamEntry(StreamEntry& entry, WireRandom& r)
{
    // A true result means the entry is already complete. Otherwise the shared fields are filled
    // first and the class's own after them; reordering the draws would change the values a seed
    // produces.
    if (fillRandomStreamEntryGenerated(entry, r)) {
        return;
    }
    fillStreamEntryFields(entry, r);
    if (auto* donate = dynamic_cast<DonateStreamEntry*>(&entry)) {
        donate->setRequestValue(r.int32());
        for (int32_t i = r.below(4); i > 0; --i) {
            // The donor is drawn once per outer pass and shared by its donations. With an outer
            // count of 2 and inner counts of 0 and 3, two ids are drawn but only the second donor
            // gets donations, three of them.
            const LogicLong donator = r.logicLong();
            for (int32_t j = r.below(4); j > 0; --j) {
                donate->addDonation(donator, r.vint());
            }
        }
        r.fillIntList(donate->getRequestedCards());
        donate->setRequestMessage(r.nullableString(20));
    } else if (auto* coOpen = dynamic_cast<CoOpenStreamEntry*>(&entry)) {
        coOpen->setText(r.nullableString(20));
        coOpen->setSecondId(r.optionalLogicLong());
        // Made empty before the loop, so a count of 0 still leaves a list rather than a null one.
        coOpen->getParticipants().makeEmpty();
        for (int32_t i = r.below(3); i > 0; --i) {
            auto participant = std::make_unique<CoOpenParticipant>();
            fillRandom(*participant, r);
            coOpen->getParticipants().add(std::move(participant));
        }
        r.fillIntList(coOpen->getValues());
    }
}

void fillRandomAvatarStreamEntry(AvatarStreamEntry& entry, WireRandom& r)
{
    if (fillRandomAvatarStreamEntryGenerated(entry, r)) {
        return;
    }
    fillAvatarStreamEntryFields(entry, r);
    if (auto* challenge = dynamic_cast<FriendlyChallengeAvatarStreamEntry*>(&entry)) {
        challenge->setMessage(r.nullableString(20));
        challenge->setValueF(r.vint());
        // May be null, as randomDeck returns no deck one time in three.
        challenge->setDeck(randomDeck(r));
    }
}

bool fillRandomMessage(QuillonMessage& message, WireRandom& r)
{
    // The generated filler runs first; the two classes below then have one field overwritten, so
    // these setters must stay after it.
    if (fillRandomGenerated(message, r)) {
        // Values the wire form requires.
        if (auto* visit = dynamic_cast<VisitHomeMessage*>(&message)) {
            visit->setAvatarId(r.logicLong());
        } else if (auto* token = dynamic_cast<SetDeviceTokenMessage*>(&message)) {
            // Only the length is random, 0 to 8 bytes; each byte is 0x5A.
            token->setToken(std::vector<uint8_t>(static_cast<size_t>(r.below(9)), 0x5A));
        }
        return true;
    }
    // The first matching cast wins. A new hand-written message needs its own branch here, or it
    // falls through to the false result meant for classes without fields.
    if (auto* m = dynamic_cast<AllianceStreamMessage*>(&message)) {
        fillEntryList(m->getEntries(), r, randomStreamEntry);
    } else if (auto* m = dynamic_cast<AvatarStreamMessage*>(&message)) {
        fillEntryList(m->getEntries(), r, randomAvatarStreamEntry);
    } else if (auto* m = dynamic_cast<AllianceStreamEntryMessage*>(&message)) {
        m->setEntry(randomStreamEntry(r));
    } else if (auto* m = dynamic_cast<AvatarStreamEntryMessage*>(&message)) {
        m->setEntry(randomAvatarStreamEntry(r));
    } else if (auto* m = dynamic_cast<BattleReportStreamMessage*>(&message)) {
        m->setAvatarId(r.logicLong());
        // The class is fixed for this message, so entries are built directly instead of by a drawn
        // type. The constructor's value is drawn before the entry's fields.
        fillEntryList(m->getEntries(), r, [](WireRandom& random) {
            auto entry = std::make_unique<BattleReportStreamEntry>(random.vint());
            fillRandomAvatarStreamEntry(*entry, random);
            return entry;
        });
    } else if (auto* m = dynamic_cast<AvatarOnlineStatusListMessage*>(&message)) {
        for (int32_t i = r.below(4); i > 0; --i) {
            // One draw a statement: the same status in every build.
            const int32_t status = r.vint();
            m->addStatus(status, r.logicLong());
        }
        m->setListKind(r.vint());
    } else if (auto* m = dynamic_cast<AcceptChallengeMessage*>(&message)) {
        m->setChallengeEntryId(r.logicLong());
        m->setValue(r.vint());
        m->setDeck(randomDeck(r));
    } else if (auto* m = dynamic_cast<VisitedHomeDataMessage*>(&message)) {
        m->setValue(r.vint());
        auto homeDeck = std::make_unique<VisitedHomeDeck>();
        std::unique_ptr<LogicSpellDeck> deck = randomDeck(r);
        // Unlike the other uses of randomDeck, a null result is replaced by a default deck, so the
        // home deck is always given one.
        homeDeck->setDeck(deck != nullptr ? std::move(deck) : std::make_unique<LogicSpellDeck>());
        homeDeck->setHomeId(r.logicLong());
        m->setHomeDeck(std::move(homeDeck));
        // Avatars keep their default state; the seed decides only whether there is a second one.
        m->setAvatar(std::make_unique<LogicClientAvatar>());
        if (r.boolean()) {
            m->setSecondAvatar(std::make_unique<LogicClientAvatar>());
        }
    } else if (auto* m = dynamic_cast<AllianceCrownChestRefreshMessage*>(&message)) {
        // Half of the cases are meant to go without a chest; the chest value is drawn either way.
        if (r.boolean()) {
            m->setChest(randomClanChest(r));
        }
        m->setChestValue(r.vint());
    } else {
        return false;
    }
    return true;
}
