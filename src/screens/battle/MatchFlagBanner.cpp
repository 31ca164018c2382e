/*
 * Turns the current match into two player banners and renders them into offscreen textures. setup
 * reads the match or the replay into up to four records, even slots for the local side and odd
 * ones for the other. paint measures the background frame and lays the records out as a list of
 * sprites and texts in drawing order, which renderTexture then draws into a new texture. setup has
 * to run first, as the painting relies on its records, mode and player count. A finished texture
 * goes back through release, which compares graphics platforms before destroying it.
 */
#include "screens/battle/MatchFlagBanner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/common/BattleStats.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureOffscreen.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDynamicText.h"
#include "foundation/localisation/Localization.h"
#include "foundation/localisation/TextParts.h"
#include "logic/battle/LogicGameBattle.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "online/services/ReplayPlayback.h"
#include "platform/analytics/Analytics.h"
#include "screens/ScreenServices.h"
#include "visual/world/BattleWorld.h"

namespace kv {

namespace {

constexpr int32_t kFlagSpriteShader = 13;
constexpr int32_t kFlagTextShader = 29;
// Straight alpha: our atlases and text textures are not premultiplied, so
// the premultiplied mode would paint each text's whole box.
constexpr int32_t kFlagBannerBlendMode = 1;
constexpr int32_t kFlagNoNameText = 903;
constexpr int32_t kFlagNoNameTutorialText = 565;
constexpr int32_t kFlagNoClanText = 757;
constexpr int32_t kFlagLevelBadgeOwn = 246;
constexpr int32_t kFlagLevelBadgeOther = 245;
constexpr int32_t kFlagChangeIcon = 266;
constexpr int32_t kFlagTrophyIcon = 273;
constexpr int32_t kFlagMarker = 351;
constexpr float kFlagWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kFlagTrophyColour[4] = {1.0f, 0.7921569f, 0.0941176f, 1.0f};
constexpr float kFlagOutline[4] = {0.0f, 0.0f, 0.0f, 1.0f};

Match* bannerMatch() { return battleRunner().currentMatch(); }

std::string flagTextByIndex(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// An unknown colour name falls back to opaque white, so a text that asks for it stays visible.
void flagNamedColour(const char* name, float out[4])
{
    const f::Ui::ColorDef* c = f::Ui::findColor(name);
    out[0] = c != nullptr ? c->r : 1.0f;
    out[1] = c != nullptr ? c->g : 1.0f;
    out[2] = c != nullptr ? c->b : 1.0f;
    out[3] = c != nullptr ? c->a : 1.0f;
}

// The drawn size of a text texture in banner units.
f::Size2 flagTextSize(const f::Texture* texture)
{
    // A scale of zero or below counts as 1, as it would otherwise collapse the text. At 0.5 a
    // texture 200 wide is drawn 100 wide.
    const float k = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
    return f::Size2{texture->width * k, texture->height * k};
}

}  // namespace

MatchFlagBanner::MatchFlagBanner()
{
    lookUpAtlases();
    // Device class 1 halves the sprites and the requested point size together, which keeps texts
    // in proportion to the frames.
    const bool small = f::ParticlePool::defaultDeviceClass() == 1;
    m_textScale = small ? 1 : 2;
    m_spriteScale[0] = m_spriteScale[1] = small ? 0.5f : 1.0f;
}

// Splits the exchange into a part due to the second values and a part due to the trophies, by
// bringing the real differences into computeScoreExchange one after the other. Both parts are
// stored with 100 added, so a negative part still fits an unsigned byte.
int32_t MatchFlagBanner::scoreChangePack(int32_t a, int32_t b, int32_t c, int32_t d, int32_t r)
{
    if (r == 0) {
        return NoChangePack;
    }
    // The winning side's values lead in the calls below: a and b on a gain, c and d on a loss.
    const bool gain = r > 0;
    const int32_t p = gain ? a : c;
    const int32_t q = gain ? b : d;
    const int32_t u = gain ? c : a;
    const int32_t v = gain ? d : b;
    // h pairs the player with an equal as the baseline, l lets the second values differ while both
    // sides keep trophies b, and m takes all the real values. o repeats m with a last argument of
    // 0 and supplies the low byte.
    const int32_t h = LogicGameBattle::computeScoreExchange(a, b, a, b, 1);
    const int32_t l = LogicGameBattle::computeScoreExchange(p, b, u, b, 1);
    const int32_t m = LogicGameBattle::computeScoreExchange(p, q, u, v, 1);
    const int32_t o = LogicGameBattle::computeScoreExchange(p, q, u, v, 0);
    // -1 is tested before the bytes are taken apart, since its bits would otherwise read as 255 in
    // each byte.
    if (h == -1 || l == -1 || m == -1 || o == -1) {
        return NoChangePack;
    }
    // A gain sits in byte 3 and a loss in byte 2, both offset by 100; abs leaves the size without
    // the sign.
    const int32_t k = gain ? 24 : 16;
    const auto byteOf = [k](int32_t x) {
        return std::abs(static_cast<int32_t>((static_cast<uint32_t>(x) >> k) & 255u) - 100);
    };
    // Example for a gain: bytes 130, 133 and 128 give t = 30, d1 = 33 - 30 = 3 and d2 = 28 - 30 -
    // 3 = -5. With a low byte of 28 the pack is 28 + 256 * 103 + 65536 * 95 = 6252316.
    const int32_t t = byteOf(h);
    int32_t d1 = byteOf(l) - t;
    int32_t d2 = byteOf(m) - t - d1;
    // On a loss the sizes above measure trophies lost, so a part that enlarges the loss has to
    // count as negative.
    if (!gain) {
        d1 = -d1;
        d2 = -d2;
    }
    const uint32_t ou = static_cast<uint32_t>(o);
    const int32_t low = static_cast<int32_t>(gain ? (ou >> 8) & 255u : ou & 255u);
    return low + 256 * (100 + d1) + 65536 * (100 + d2);
}

// Takes the offset of 100 off again, so bytes 103 and 95 become 3 and -5, and leaves the distance
// test to isFarOffset.
bool MatchFlagBanner::highlight(int32_t pack, int32_t x, int32_t y)
{
    const uint32_t bits = static_cast<uint32_t>(pack);
    const int32_t d1 = static_cast<int32_t>((bits >> 8) & 255u) - 100;
    const int32_t d2 = static_cast<int32_t>((bits >> 16) & 255u) - 100;
    return isFarOffset(x, y, d1, d2);
}

// Builds one record from a match index. Without a match or with an index out of range it returns
// the default record, whose badge of -1 keeps the badge from being painted.
MatchFlagBanner::Player MatchFlagBanner::makePlayerInfo(int32_t index) const
{
    Player out;
    const Match* match = bannerMatch();
    if (match == nullptr || index < 0 || index >= Match::MAX_PLAYERS) {
        return out;
    }
    const bool tutorialDone = screenServices().tutorialComplete();
    // The clamp keeps players[local] further down inside the array even when the local index is
    // out of range.
    const int32_t local = std::clamp(getLocalPlayerIndex(), 0, Match::MAX_PLAYERS - 1);
    const MatchPlayer& slot = match->players[index];
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3, so the comparison is made with a player
    // of the other side.
    const MatchPlayer& other = match->players[(index ^ 1) & 3];
    // A replay takes the displayed values from its own player entries, while the pack is still
    // computed from the match's slots and the change given to setup.
    if (match->mode == 3) {
        const ReplayPlayback& replay = replayPlayback();
        const ReplayPlayerInfo& entry = replay.players[index];
        // Levels are stored from zero, so a stored 8 is shown as 9.
        out.level = std::to_string(entry.level + 1);
        out.name = entry.name;
        out.clan = entry.clanName;
        out.second = groupedNumberText(entry.scoreT);
        out.trophies = groupedNumberText(entry.trophies);
        out.badge = entry.badge;
        out.change = entry.trophyChange;
        const int32_t pack =
            scoreChangePack(slot.secondValue, slot.rating, other.secondValue, other.rating, m_localChange);
        // The pack fills bytes 0 to 2, which leaves the top bit free for MarkerBit.
        out.flags = static_cast<uint32_t>(pack);
        if (index == 0 && tutorialDone &&
            highlight(pack, entry.trophyChange, replay.players[1].trophyChange)) {
            out.flags |= MarkerBit;
        }
    } else {
        out.level = std::to_string(slot.level + 1);
        out.name = slot.display.name;
        out.clan = slot.display.clanName;
        out.second = groupedNumberText(slot.secondValue);
        out.trophies = groupedNumberText(slot.rating);
        out.badge = slot.display.values[0];
        if (index == local) {
            out.change = m_localChange;
            const int32_t pack =
                scoreChangePack(slot.secondValue, slot.rating, other.secondValue, other.rating, m_localChange);
            out.flags = static_cast<uint32_t>(pack);
            if (tutorialDone && highlight(pack, m_localChange, m_otherChange)) {
                out.flags |= MarkerBit;
            }
        } else {
            out.change = m_otherChange;
            if (match->mode == 2) {
                // The built-in opponent: no clan badge, and never fewer
                // trophies than the player's own in whole hundreds.
                out.badge = 0;
                // Integer division drops the last two digits: with 1234 of the player's own, an
                // opponent at 900 is shown with 1200, and one at 1300 keeps 1300.
                const int32_t own = match->players[local].rating / 100 * 100;
                out.trophies = groupedNumberText(std::max(slot.rating, own));
            }
        }
        // The name fallback covers live matches alone; a replay's empty name stays empty, whereas
        // the clan fallback below serves both.
        if (out.name.empty()) {
            out.name = flagTextByIndex(tutorialDone ? kFlagNoNameText : kFlagNoNameTutorialText);
        }
    }
    if (out.clan.empty()) {
        out.clan = flagTextByIndex(kFlagNoClanText);
    }
    return out;
}

// Stores the mode and the changes before building any record, because makePlayerInfo reads both
// changes from the members.
void MatchFlagBanner::setup(int32_t mode, int32_t localChange, int32_t otherChange)
{
    m_mode = mode;
    m_localChange = localChange;
    m_otherChange = otherChange;
    // Clearing comes ahead of the match test, so without a match the banners hold empty records
    // and not those of an earlier battle.
    for (Player& p : m_players) {
        p = Player{};
    }
    const Match* match = bannerMatch();
    if (match == nullptr) {
        return;
    }
    m_four = match->settings.playerCount == 4;
    const int32_t local = getLocalPlayerIndex();
    if (m_four) {
        // Match indices alternate between the sides. With the local side 1, otherSide is 0 and the
        // opponents are match players 0 and 2, stored in slots 1 and 3.
        const int32_t otherSide = 1 - (getLocalSide() & 1);
        m_players[0] = makePlayerInfo(local);
        m_players[2] = makePlayerInfo(getTeammateIndex());
        m_players[1] = makePlayerInfo(otherSide);
        m_players[3] = makePlayerInfo(otherSide + 2);
    } else {
        m_players[0] = makePlayerInfo(local);
        m_players[1] = makePlayerInfo((local ^ 1) & 1);
    }
    // The levels are read back from the records, so the values logged are the displayed ones,
    // counted from 1.
    if (mode == PreMatch && match->mode == 0) {
        Analytics::logBattlePlayerLevels(std::atoi(m_players[0].level.c_str()), std::atoi(m_players[1].level.c_str()));
    }
}

// A missing atlas or frame measures 0, which lets the layout go on as if the sprite took no room.
float MatchFlagBanner::frameWidth(f::Ui::AtlasDef* atlas, int32_t frame) const
{
    const f::Ui::AtlasFrames::Frame* record = atlas != nullptr ? atlas->frames.getFrame(frame) : nullptr;
    return record != nullptr ? record->width * m_spriteScale[0] : 0.0f;
}

float MatchFlagBanner::textWidth(const std::string& value, float pointSize) const
{
    f::Texture* texture = f::DynamicTextCache::instance().getTexture(value, pointSize * static_cast<float>(m_textScale));
    return texture != nullptr ? std::min(flagTextSize(texture).w, MaxTextWidth) : 0.0f;
}

// A frame that can't be found adds nothing to the list. The name is kept as a bare pointer, so it
// has to outlive the list; the callers here pass string literals.
void MatchFlagBanner::sprite(f::Ui::AtlasDef* atlas, const char* name, int32_t frame, float x, float y,
                             std::vector<Painted>& out, const float colour[4]) const
{
    const f::Ui::AtlasFrames::Frame* record = atlas != nullptr ? atlas->frames.getFrame(frame) : nullptr;
    if (record == nullptr) {
        return;
    }
    Painted p;
    p.atlas = name;
    p.frame = frame;
    p.x = x;
    p.y = y;
    p.w = record->width * m_spriteScale[0];
    p.h = record->height * m_spriteScale[1];
    std::copy_n(colour != nullptr ? colour : kFlagWhite, 4, p.colour);
    out.push_back(p);
}

// Measures through the text cache while laying out, because callers place badges and icons by the
// returned width. Without a texture the entry is still added, with width 0, and renderTexture
// passes over it.
float MatchFlagBanner::text(const std::string& value, float pointSize, float x, float y, const float colour[4],
                            std::vector<Painted>& out) const
{
    f::Texture* texture = f::DynamicTextCache::instance().getTexture(value, pointSize * static_cast<float>(m_textScale));
    Painted p;
    p.text = true;
    p.value = value;
    // The stored size already includes the text scale, so renderTexture must not apply it again
    // when it asks the cache for the same texture.
    p.pointSize = pointSize * static_cast<float>(m_textScale);
    // Whole coordinates for the centre; the fraction is dropped, so 180.7 becomes 180.
    p.x = std::trunc(x);
    p.y = std::trunc(y);
    if (texture != nullptr) {
        const f::Size2 size = flagTextSize(texture);
        // Long names and clans are narrowed, not cut.
        const float k = size.w > MaxTextWidth ? MaxTextWidth / size.w : 1.0f;
        // Height shrinks by the same factor, keeping the letters' shape: 520 by 40 becomes 260 by
        // 20.
        p.w = size.w * k;
        p.h = size.h * k;
    }
    std::copy_n(colour, 4, p.colour);
    out.push_back(p);
    return p.w;
}

// Side 1 also loses its level when the match has an AI profile above 0. Both values come from
// paint, which sets them ahead of the layout.
bool MatchFlagBanner::levelsShown(int32_t side) const { return !m_hideLevels && !(side == 1 && m_aiProfile > 0); }

// The name is shifted right by half the level badge's width to make room for the badge on its
// left. With levelWidth 0 the name is centred on the banner.
float MatchFlagBanner::paintNameBlock(const Player& p, int32_t side, float levelWidth, float nameY, float badgeY,
                                      float clanY, std::vector<Painted>& out)
{
    const float w = m_size[0];
    const float h = m_size[1];
    const float nameWidth = text(p.name, 50.0f, (w + levelWidth) * 0.5f, nameY * h, kFlagWhite, out);
    if (levelsShown(side)) {
        // The badge's centre lies three quarters of its width left of the name's edge. With w =
        // 400, levelWidth = 40 and nameWidth = 200 the name starts at 120 and the badge is centred
        // at 90, leaving a gap of 10.
        const float bx = (w + levelWidth - nameWidth) * 0.5f - 0.75f * levelWidth;
        const float by = badgeY * h;
        sprite(m_menu, "UI:Menu", side == 0 ? kFlagLevelBadgeOwn : kFlagLevelBadgeOther, bx, by, out);
        text(p.level, 30.0f, bx + 2.0f, by + 6.0f, kFlagWhite, out);
    }
    float clanColour[4];
    flagNamedColour(side == 0 ? "ClanLightBlue" : "ClanLightRed", clanColour);
    text(p.clan, 30.0f, 0.5f * w, clanY * h, clanColour, out);
    return nameWidth;
}

// Lays out a single player: the name block on top, then the trophy change or the trophies
// depending on the banner's mode, then the clan badge.
void MatchFlagBanner::paintOneAgainstOne(int32_t side, std::vector<Painted>& out)
{
    const Player& p = m_players[side & 1];
    const float w = m_size[0];
    const float h = m_size[1];
    const float levelWidth = levelsShown(side) ? frameWidth(m_menu, kFlagLevelBadgeOwn) : 0.0f;
    paintNameBlock(p, side, levelWidth, 0.17f, 0.16f, 0.28f, out);
    const Match* match = bannerMatch();
    const int32_t matchMode = match != nullptr ? match->mode : 0;
    const float trophyWidth = frameWidth(m_menu, kFlagChangeIcon);
    // Match modes 1 and 2 and hidden levels suppress the change, but a tutorial battle step shows
    // it regardless. Without a match the mode counts as 0.
    if (m_mode == Results && (((matchMode != 1 && matchMode != 2) && !m_hideLevels) ||
                              LogicTutorialProgress::isBattleStep(m_aiProfile))) {
        float colour[4] = {kFlagWhite[0], kFlagWhite[1], kFlagWhite[2], kFlagWhite[3]};
        // Widening to 64 bits first keeps abs defined for the smallest 32-bit value, which has no
        // positive 32-bit counterpart.
        const std::string change = signedChangeText(p.change, std::to_string(std::abs(static_cast<int64_t>(p.change))));
        if (p.change > 0) {
            flagNamedColour("Green", colour);
        } else if (p.change < 0) {
            flagNamedColour("Red", colour);
        }
        // The icon stands past the change it follows, measured on that
        // text (another number's width put it over a longer change).
        const float changeWidth = text(change, 50.0f, (w - trophyWidth) * 0.5f, 0.46f * h + 8.0f, colour, out);
        // With w = 400, an icon of 40 and a text of 60, the text is centred at 180 and ends at
        // 210. The icon's centre is then 250, so its left edge stands 20 past the text.
        const float ix = (changeWidth + w - trophyWidth) * 0.5f + trophyWidth;
        const float iy = 0.45f * h + 8.0f;
        sprite(m_menu, "UI:Menu", kFlagChangeIcon, ix, iy, out);
        if ((p.flags & MarkerBit) != 0) {
            // The position is kept in the member as well, for markerX and markerY to report after
            // painting.
            m_marker[0] = ix + 20.0f;
            m_marker[1] = iy - 20.0f;
            m_marker[2] = 0.0f;
            sprite(m_menu, "UI:Menu", kFlagMarker, m_marker[0], m_marker[1], out);
        }
    } else if (m_mode == PreMatch && matchMode != 1 && !m_hideLevels) {
        const float trophiesWidth = text(p.trophies, 50.0f, (w - trophyWidth) * 0.5f, 0.46f * h + 8.0f, kFlagTrophyColour, out);
        // Two thirds of an icon width instead of a whole one puts this icon closer to its number
        // than the one on the results.
        sprite(m_menu, "UI:Menu", kFlagTrophyIcon, (trophiesWidth + w - trophyWidth) * 0.5f + trophyWidth * 2.0f / 3.0f,
               0.45f * h + 8.0f, out);
    }
    // 0 is a valid frame and gets painted; a negative badge is what leaves the place empty.
    if (p.badge >= 0) {
        sprite(m_badges, "ClanIcons", p.badge, 0.5f * w, 0.7f * h, out);
    }
}

// Stacks the two players of a side, the second one a third of the banner lower (0.17 to 0.5 for
// the name). This layout has no trophies, changes or clan badges.
void MatchFlagBanner::paintTwoAgainstTwo(int32_t side, std::vector<Painted>& out)
{
    const float levelWidth = levelsShown(side) ? frameWidth(m_menu, kFlagLevelBadgeOwn) : 0.0f;
    paintNameBlock(m_players[side & 1], side, levelWidth, 0.17f, 0.16f, 0.28f, out);
    paintNameBlock(m_players[(side & 1) + 2], side, levelWidth, 0.5f, 0.49f, 0.61f, out);
}

void MatchFlagBanner::lookUpAtlases()
{
    m_menu = f::Ui::findAtlas("UI:Menu");
    m_ingame = f::Ui::findAtlas("UI:Ingame");
    m_badges = f::Ui::findAtlas("ClanIcons");
}

std::vector<MatchFlagBanner::Painted> MatchFlagBanner::paint(int32_t side)
{
    side &= 1;
    // The definitions may have been loaded again since.
    lookUpAtlases();
    std::vector<Painted> out;
    // Side 0 uses background frame 1 and side 1 frame 0. The frame's scaled size becomes the
    // banner size that all the fractions in the layout refer to, so it has to be known first.
    const f::Ui::AtlasFrames::Frame* frame = m_ingame != nullptr ? m_ingame->frames.getFrame(side == 0 ? 1 : 0)
                                                                  : nullptr;
    m_size[0] = frame != nullptr ? frame->width * m_spriteScale[0] : 0.0f;
    m_size[1] = frame != nullptr ? frame->height * m_spriteScale[1] : 0.0f;
    // With no background there is no size to lay out against; the empty list makes renderTexture
    // return null.
    if (frame == nullptr) {
        return out;
    }
    // The background goes in first so that everything else is drawn over it. The frame was found
    // above, so the list has an entry for back() to adjust.
    sprite(m_ingame, "UI:Ingame", side == 0 ? 1 : 0, m_size[0] * 0.5f, m_size[1] * 0.5f, out);
    // The background fills the banner whatever the device's sprite scale.
    out.back().w = m_size[0];
    out.back().h = m_size[1];
    const Match* match = bannerMatch();
    // These two members steer levelsShown and the trophy rows, so they are refreshed before either
    // layout runs.
    m_aiProfile = match != nullptr ? match->getAiProfile() : -1;
    if (match != nullptr && match->mode == 3) {
        m_hideLevels = replayPlayback().mode != 0;
    } else {
        m_hideLevels = match != nullptr && match->settings.flatLevels != 0;
    }
    if (m_four) {
        paintTwoAgainstTwo(side, out);
    } else {
        paintOneAgainstOne(side, out);
    }
    return out;
}

f::TextureOffscreen* MatchFlagBanner::renderTexture(int32_t side)
{
    // Painting comes first because it also sets m_size, which the checks and the texture size
    // below depend on.
    const std::vector<Painted> painted = paint(side);
    f::GfxPlatform* platform = f::GfxPlatform::current();
    // A side below 1 would be cut to 0 by the integer conversion, so no texture is created for it.
    if (platform == nullptr || painted.empty() || m_size[0] < 1.0f || m_size[1] < 1.0f) {
        return nullptr;
    }
    f::TextureOffscreen* target = platform->createTextureOffscreen();
    if (target == nullptr) {
        return nullptr;
    }
    // Remembered for release, which has to know which platform the texture was made on.
    m_platform = platform;
    const f::TextureOffscreen::Size size{static_cast<int32_t>(m_size[0]), static_cast<int32_t>(m_size[1])};
    target->init(size.w, size.h, 0);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Shader and matrix are shared drawing state, so they are noted here and put back once the
    // texture is finished.
    const int32_t shaderBefore = f::Draw2D::currentShader();
    const f::Matrix4 saved = f::Draw2D::matrix();
    target->beginRender(size, clear);
    f::Draw2D::useShader(kFlagSpriteShader);
    // Maps banner units directly onto the target, with (0, 0) and (width, height) at opposite
    // corners, so the painted positions need no conversion.
    f::Draw2D::setMatrix(f::orthographicMatrix(0.0f, m_size[0], m_size[1], 0.0f, 0.0f, 256.0f));
    if (f::g_gfxState != nullptr) {
        f::g_gfxState->setBlendMode(kFlagBannerBlendMode);
        f::g_gfxState->setCullMode(0);
        f::g_gfxState->setDepthTest(0, false);
    }
    const f::UvRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    // List order is drawing order. Atlases and text textures are looked up afresh here, as the
    // list holds names and strings and no texture pointers.
    for (const Painted& p : painted) {
        const f::Color colour{p.colour[0], p.colour[1], p.colour[2], p.colour[3]};
        if (!p.text) {
            f::Ui::AtlasDef* atlas = f::Ui::findAtlas(p.atlas);
            const f::Ui::AtlasFrames::Frame* frame = atlas != nullptr ? atlas->frames.getFrame(p.frame) : nullptr;
            if (frame == nullptr || atlas->texture == nullptr) {
                continue;
            }
            const f::Ui::AtlasFrames::FrameUv uv = frame->uv();
            // Chosen again for each sprite, because a text drawn before it leaves the text shader
            // active.
            f::Draw2D::useShader(kFlagSpriteShader);
            f::Draw2D::drawSprite(atlas->texture, f::Vector3{p.x, p.y, 0.0f}, f::Size2{p.w, p.h},
                                  f::UvRect{uv.u, uv.v, uv.du, uv.dv}, colour, 0.0f);
            continue;
        }
        f::Texture* texture = f::DynamicTextCache::instance().getTexture(p.value, p.pointSize);
        if (texture == nullptr || p.w <= 0.0f) {
            continue;
        }
        f::Draw2D::useShader(kFlagTextShader);
        const f::Color outline{kFlagOutline[0], kFlagOutline[1], kFlagOutline[2], kFlagOutline[3]};
        // Fifteen black copies form the outline, reaching 1 unit either way in x but from -1 to 3
        // in y, which makes it heavier on one side like a shadow. The coloured text has to follow,
        // or they would cover it.
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dy = -1; dy <= 3; ++dy) {
                f::Draw2D::drawSprite(texture, f::Vector3{p.x + static_cast<float>(dx), p.y + static_cast<float>(dy), 0.0f},
                                      f::Size2{p.w, p.h}, whole, outline, 0.0f);
            }
        }
        f::Draw2D::drawSprite(texture, f::Vector3{p.x, p.y, 0.0f}, f::Size2{p.w, p.h}, whole, colour, 0.0f);
    }
    // Drawing ends while the offscreen target is still the one being rendered to; the caller's
    // matrix and shader return after that.
    f::Draw2D::end();
    target->endRender();
    f::Draw2D::setMatrix(saved);
    // A negative value means there was no shader to go back to.
    if (shaderBefore >= 0) {
        f::Draw2D::useShader(shaderBefore);
    }
    return target;
}

// Takes the pointer by reference and nulls it, so a second release of the same variable does
// nothing.
void MatchFlagBanner::release(f::TextureOffscreen*& texture) const
{
    if (texture == nullptr) {
        return;
    }
    // The saved platform is compared by address and never dereferenced, so it may be gone by now.
    // The object itself is deleted in either case.
    if (f::GfxPlatform::current() != nullptr && f::GfxPlatform::current() == m_platform) {
        texture->destroy();
    }
    delete texture;
    texture = nullptr;
}

}  // namespace kv
