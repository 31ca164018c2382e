#include "protocol/wire/WireBuilders.h"

bool fillRandomMessage(QuillonMessage& message, WireRandom& random)
{
    return fillRandomGenerated(message, random);
}
