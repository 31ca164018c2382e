/*
 * Turns a packed banner record, the score and both crown counts into the trophy tip's text. The
 * record is unpacked first, then a win or loss template is chosen by the score's sign, and its
 * placeholders are filled one after another.
 */
#include "app/results/TrophyInfoText.h"

#include <cstdlib>

#include "battle/common/BattleStats.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"

namespace kv {

namespace {

std::string trophyInfoLocalText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

void trophyInfoReplace(std::string& text, const std::string& key, const std::string& value)
{
    // The search resumes behind the inserted value, so a value that contains the key cannot loop
    // forever. The key must not be empty, as an empty match never runs out.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
}

std::string trophyInfoFormat(const std::string& format, int32_t value)
{
    return f::SafeFormat::format(format.c_str(), {value}).c_str();
}

}  // namespace

std::string formatTrophyInfo(uint32_t record, int32_t score, int32_t ownCrowns, int32_t otherCrowns,
                             TrophyInfoTextLookup text)
{
    if ((record & 0x80000000u) == 0) {
        return {};
    }
    if (text == nullptr) {
        text = &trophyInfoLocalText;
    }
    // A score of zero or less takes off another 60: byte 100 gives 30 with a positive score, and
    // 100 - 70 - 60 = -30 otherwise.
    const int32_t base = static_cast<int32_t>(record & 0xFFu) - 70 - (score <= 0 ? 60 : 0);
    const int32_t partyByte = static_cast<int32_t>((record >> 8) & 0xFFu);
    const int32_t totalByte = static_cast<int32_t>((record >> 16) & 0xFFu);
    const int32_t party = partyByte - 100;
    const int32_t total = totalByte - 100;
    // One non-zero count is enough for the tip; the other then shows as "+0:".
    if (party == 0 && total == 0) {
        return {};
    }
    // Behind, ahead or even: the own team's crowns against the other's.
    const int32_t which = ownCrowns < otherCrowns ? 0 : (ownCrowns > otherCrowns ? 2 : 4);
    // Texts 951 to 956 are pairs, party then total: behind reads 951 and 952, ahead 953 and 954,
    // even 955 and 956.
    std::string out = text(score > 0 ? 949 : 950);
    trophyInfoReplace(out, "<baseScore>", formatGroupedNumber(base));
    // Byte 97 gives "[C5]-3:", the minus coming from %d itself, while the sentence after it gets
    // the bare 3.
    trophyInfoReplace(out, "<partyTrophies>", trophyInfoFormat(partyByte >= 100 ? "[C9]+%d:" : "[C5]%d:", party));
    trophyInfoReplace(out, "<partyTrophiesText>", trophyInfoFormat(text(951 + which), std::abs(party)));
    trophyInfoReplace(out, "<totalTrophies>", trophyInfoFormat(totalByte >= 100 ? "[C9]+%d:" : "[C5]%d:", total));
    trophyInfoReplace(out, "<totalTrophiesText>", trophyInfoFormat(text(952 + which), std::abs(total)));
    return out;
}

}  // namespace kv
