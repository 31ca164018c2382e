#pragma once

class AvatarStreamEntry;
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
