/*
 * Maps a numeric entry type to a new object of the matching concrete class and returns it as a
 * StreamEntry. The ids come from the classes' own ENTRY_TYPE constants, so the mapping follows a
 * class when its id changes.
 */
#include "protocol/wire/clanstream/StreamEntryFactory.h"

#include "protocol/wire/clanstream/AllianceEventStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeDoneStreamEntry.h"
#include "protocol/wire/clanstream/ChallengeStreamEntry.h"
#include "protocol/wire/clanstream/ChatStreamEntry.h"
#include "protocol/wire/clanstream/CoOpenStreamEntry.h"
#include "protocol/wire/clanstream/DonateStreamEntry.h"
#include "protocol/wire/clanstream/JoinRequestAllianceStreamEntry.h"
#include "protocol/wire/clanstream/ReplayStreamEntry.h"

// The caller owns the result, whose base fields are already at their defaults, and can fill it
// through the virtual decode. A new kind needs its include and a case here, or its id yields null.
std::unique_ptr<StreamEntry> StreamEntryFactory::createStreamEntryByType(int32_t type)
{
    // Case labels must be distinct compile-time constants, so two kinds that share an ENTRY_TYPE
    // fail to compile.
    switch (type) {
    case DonateStreamEntry::ENTRY_TYPE: return std::make_unique<DonateStreamEntry>();
    case ChatStreamEntry::ENTRY_TYPE: return std::make_unique<ChatStreamEntry>();
    case JoinRequestAllianceStreamEntry::ENTRY_TYPE: return std::make_unique<JoinRequestAllianceStreamEntry>();
    case AllianceEventStreamEntry::ENTRY_TYPE: return std::make_unique<AllianceEventStreamEntry>();
    case ReplayStreamEntry::ENTRY_TYPE: return std::make_unique<ReplayStreamEntry>();
    case CoOpenStreamEntry::ENTRY_TYPE: return std::make_unique<CoOpenStreamEntry>();
    case ChallengeStreamEntry::ENTRY_TYPE: return std::make_unique<ChallengeStreamEntry>();
    case ChallengeDoneStreamEntry::ENTRY_TYPE: return std::make_unique<ChallengeDoneStreamEntry>();
    // An unknown id is reported as null rather than by an exception, so callers must check before
    // they dereference.
    default: return nullptr;
    }
}
