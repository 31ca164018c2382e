#pragma once

class QuillonMessage;
class WireRandom;

// Fills any message class with seeded random values; false for a class
// without a filler.
bool fillRandomMessage(QuillonMessage& message, WireRandom& random);
// The fillers of the classes whose fields follow one plain pattern.
bool fillRandomGenerated(QuillonMessage& message, WireRandom& random);
