#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace f {
class TextureOffscreen;
class Texture;
namespace Ui {
struct AtlasDef;
}
}  // namespace f

namespace kv {

// The two player banners of the pre-match and the results: names, levels,
// clans with their badges and the trophies (before) or the trophy change
// (after), each side painted once into an offscreen texture that the
// state's flag cloth shows.
class MatchFlagBanner {
public:
    static constexpr int32_t PreMatch = 0;
    static constexpr int32_t Results = 1;
    static constexpr uint32_t MarkerBit = 0x80000000u;
    // The pack of no change: byte 0 = 100, byte 1 = 0, byte 2 = 100.
    static constexpr int32_t NoChangePack = 6553700;
    static constexpr float MaxTextWidth = 260.0f;

    struct Player {
        std::string level;
        std::string name;
        std::string clan;
        std::string second;
        std::string trophies;
        int32_t change = 0;
        int32_t badge = -1;
        uint32_t flags = 0;
    };

    // One thing painted into a banner, kept for the tests' eyes: a sprite
    // (atlas frame) or a text, centred at (x, y) with its drawn size.
    struct Painted {
        bool text = false;
        const char* atlas = "";
        int32_t frame = -1;
        std::string value;
        float pointSize = 0.0f;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    };

    MatchFlagBanner();
    MatchFlagBanner(const MatchFlagBanner&) = delete;
    MatchFlagBanner& operator=(const MatchFlagBanner&) = delete;

    // Fills the player records from the current match (mode 0 before the
    // battle, 1 on the results with the two trophy changes).
    void setup(int32_t mode, int32_t localChange, int32_t otherChange);
    // A new texture with the banner of side 0 or 1 (the caller owns it);
    // null without a graphics platform.
    f::TextureOffscreen* renderTexture(int32_t side);
    // What renderTexture paints for a side, without drawing it.
    std::vector<Painted> paint(int32_t side);

    const Player& player(int32_t slot) const { return m_players[slot & 3]; }
    int32_t mode() const { return m_mode; }
    float width() const { return m_size[0]; }
    float height() const { return m_size[1]; }
    float markerX() const { return m_marker[0]; }
    float markerY() const { return m_marker[1]; }

    // Bytes 0-2 of the trophy change between a player (second value a,
    // trophies b) and the player of the other side (c, d) for the local
    // change r.
    static int32_t scoreChangePack(int32_t a, int32_t b, int32_t c, int32_t d, int32_t r);
    // Whether a pack's bytes 1 and 2 lie far enough to mark the banner for
    // the changes x and y.
    static bool highlight(int32_t pack, int32_t x, int32_t y);
    // Frees a texture this banner rendered (null is ignored); one of a
    // graphics platform that is gone lost its GL names with it.
    void release(f::TextureOffscreen*& texture) const;

private:
    void lookUpAtlases();
    Player makePlayerInfo(int32_t index) const;
    void paintOneAgainstOne(int32_t side, std::vector<Painted>& out);
    void paintTwoAgainstTwo(int32_t side, std::vector<Painted>& out);
    // The name, level badge and clan of a record with the name at y.
    float paintNameBlock(const Player& p, int32_t side, float levelWidth, float nameY, float badgeY, float clanY,
                         std::vector<Painted>& out);
    void sprite(f::Ui::AtlasDef* atlas, const char* name, int32_t frame, float x, float y, std::vector<Painted>& out,
                const float colour[4] = nullptr) const;
    // Adds the text centred at (x, y) and returns its drawn width.
    float text(const std::string& value, float pointSize, float x, float y, const float colour[4],
               std::vector<Painted>& out) const;
    float frameWidth(f::Ui::AtlasDef* atlas, int32_t frame) const;
    float textWidth(const std::string& value, float pointSize) const;
    bool levelsShown(int32_t side) const;

    f::Ui::AtlasDef* m_menu = nullptr;
    f::Ui::AtlasDef* m_ingame = nullptr;
    f::Ui::AtlasDef* m_badges = nullptr;
    int32_t m_textScale = 2;
    float m_spriteScale[2] = {1.0f, 1.0f};
    int32_t m_mode = PreMatch;
    int32_t m_localChange = 0;
    int32_t m_otherChange = 0;
    Player m_players[4];
    bool m_four = false;
    float m_size[2] = {0.0f, 0.0f};
    int32_t m_aiProfile = -1;
    bool m_hideLevels = false;
    float m_marker[3] = {0.0f, 0.0f, 0.0f};
    const void* m_platform = nullptr;
};

}  // namespace kv
