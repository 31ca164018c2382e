#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;

// The mode of a friendly challenge: variant, mode type, team size and two
// values carried as they come.
class LogicGameModeSettings {
public:
    LogicGameModeSettings() = default;

    void setFriendlyBattle() { set(0, 4, 1); }
    void setDirectChallenge() { set(0, 3, 1); }
    void setTeamBattle(bool twoPlayers) { set(1, 1, twoPlayers ? 2 : 1); }
    // New copy (caller owns) through the byte-stream form.
    LogicGameModeSettings* clone() const;

    int32_t getVariant() const { return m_variant; }
    int32_t getModeType() const { return m_modeType; }
    int32_t getTeamSize() const { return m_teamSize; }
    int32_t getExtra1() const { return m_extra1; }
    int32_t getExtra2() const { return m_extra2; }

    // Mode type, team size, the two extras, then the variant.
    void encode(ChecksumEncoder& encoder) const;
    void decode(ByteStream& stream);

private:
    void set(int32_t variant, int32_t modeType, int32_t teamSize)
    {
        m_variant = variant;
        m_modeType = modeType;
        m_teamSize = teamSize;
        m_extra1 = 0;
        m_extra2 = 0;
    }

    int32_t m_variant = 0;
    int32_t m_modeType = 0;
    int32_t m_teamSize = 0;
    int32_t m_extra1 = 0;
    int32_t m_extra2 = 0;
};
