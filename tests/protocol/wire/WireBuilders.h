#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/wire/base/WireList.h"

class AllianceMemberEntry;
class AvatarStreamEntry;
class LogicClanChest;
class LogicEncodedCommand;
class LogicJoinAllianceCommand;
class LogicLeaveAllianceCommand;
class OwnHomeDataMessage;
class CoOpenParticipant;
class QuillonMessage;
class RankingEntry;
class StreamEntry;
class WireRandom;

// Fills any message class with seeded random values; false for a class
// without fields of its own.
bool fillRandomMessage(QuillonMessage& message, WireRandom& random);
// Entries of the three families, base fields included.
void fillRandomStreamEntry(StreamEntry& entry, WireRandom& random);
void fillRandomAvatarStreamEntry(AvatarStreamEntry& entry, WireRandom& random);
bool fillRandomRankingEntryGenerated(RankingEntry& entry, WireRandom& random);

// The fillers of the classes whose fields follow one plain pattern.
bool fillRandomGenerated(QuillonMessage& message, WireRandom& random);
bool fillRandomStreamEntryGenerated(StreamEntry& entry, WireRandom& random);
bool fillRandomAvatarStreamEntryGenerated(AvatarStreamEntry& entry, WireRandom& random);
void fillStreamEntryFields(StreamEntry& entry, WireRandom& random);
void fillAvatarStreamEntryFields(AvatarStreamEntry& entry, WireRandom& random);
void fillRandom(CoOpenParticipant& participant, WireRandom& random);

// Records of the rules layer that messages carry, filled from the seed.
// Command types are drawn from the given set (the ones a field takes).
extern const std::vector<int32_t> kClientCommandTypes;
extern const std::vector<int32_t> kServerCommandTypes;
extern const std::vector<int32_t> kAnyCommandTypes;
std::unique_ptr<LogicEncodedCommand> randomEncodedCommand(WireRandom& random, const std::vector<int32_t>& types);
// A null list one time in five, else up to three records of any type.
void fillRandomCommands(WireList<LogicEncodedCommand>& list, WireRandom& random);
std::unique_ptr<LogicJoinAllianceCommand> randomJoinAllianceCommand(WireRandom& random);
std::unique_ptr<LogicLeaveAllianceCommand> randomLeaveAllianceCommand(WireRandom& random);
std::unique_ptr<AllianceMemberEntry> randomMember(WireRandom& random);
// A null list one time in five, else up to three members.
void fillRandomMembers(WireList<AllianceMemberEntry>& list, WireRandom& random);
std::unique_ptr<LogicClanChest> randomClanChest(WireRandom& random);
// A home with seeded saved values and an avatar with seeded fields.
void fillRandomHomeData(OwnHomeDataMessage& message, WireRandom& random);
