/*
 * Holds a level's settings as raw 32-bit words, with defaults set first; words not set here stay
 * zero.
 */
#include "battle/world/LevelSettings.h"

#include "battle/common/FixedConvert.h"

namespace kv {

LevelSettings::LevelSettings() : words{}
{
    const float defaults[] = {0.41977704f, -0.85907853f, -0.29286769f, -9.11f, 256.0f, 16.0f, -256.0f};
    for (int i = 0; i < 7; ++i) {
        setFloat(i, defaults[i]);
    }
    setFloat(13, 1.0f);
    // 0xF8000 / 65536 = 15.5, so the lines lie at -15.5 and 15.5. They are integers, not float
    // bits, so getFloat must not read them.
    words[14] = static_cast<uint32_t>(-0xF8000);  // goal lines, 16.16
    words[15] = 0xF8000u;
    setFloat(16, -18.0f);
    setFloat(17, 18.0f);
    setFloat(18, -19.0f);
    setFloat(19, 19.0f);
    const float light[] = {0.404f, 0.592f, 0.922f, 4.2f, 0.4f};
    for (int i = 0; i < 5; ++i) {
        setFloat(20 + i, light[i]);
    }
}

void LevelSettings::setFloat(int index, float value)
{
    words[index] = floatBits(value);
}

float LevelSettings::getFloat(int index) const
{
    return bitsFloat(words[index]);
}

} // namespace kv
