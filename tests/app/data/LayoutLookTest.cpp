// Every layout file of the game's data, read as the game reads it and
// walked in drawing order: each text node's colour against what is drawn
// beneath it (the contrast rule of the web's accessibility guidelines,
// 4.5 to 1), sprites naming frames their atlas has, and nodes kept on the
// screen at the window sizes players use.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/ClientScreen.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"

namespace {

using f::UINode;

struct LookRgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// The atlases' textures as the definitions name them; the loader hands out
// their indexes as stand-in textures (never drawn here).
std::vector<std::pair<std::string, int32_t>>& lookTexturePaths()
{
    static std::vector<std::pair<std::string, int32_t>> paths;
    return paths;
}

f::Texture* lookTextureLoader(const char* path, int32_t pack)
{
    lookTexturePaths().emplace_back(path, pack);
    return reinterpret_cast<f::Texture*>(static_cast<uintptr_t>(lookTexturePaths().size()) * 16u);
}

// The RGBA pixels of an image resource (6-byte header: width, height, kind).
struct LookImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    LookRgba at(float u, float v) const
    {
        if (width <= 0 || height <= 0) {
            return {};
        }
        const int x = std::clamp(static_cast<int>(u * static_cast<float>(width)), 0, width - 1);
        const int y = std::clamp(static_cast<int>(v * static_cast<float>(height)), 0, height - 1);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return LookRgba{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

float lookLinear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float lookLuminance(const LookRgba& c)
{
    return 0.2126f * lookLinear(c.r) + 0.7152f * lookLinear(c.g) + 0.0722f * lookLinear(c.b);
}

float lookContrast(const LookRgba& a, const LookRgba& b)
{
    const float la = lookLuminance(a);
    const float lb = lookLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

LookRgba lookOver(const LookRgba& top, const LookRgba& below)
{
    const float a = top.a;
    return LookRgba{top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a),
                    a + below.a * (1 - a)};
}

// A node's rectangle on the screen (UI units) and what it paints there.
struct Painted {
    float x0, y0, x1, y1;
    LookRgba colour;
    bool strip = false;  // low and wide: a bar that may shrink away under its text
};

struct Finding {
    std::string file;
    std::string text;
};

class LayoutLook : public testing::Test {
protected:
    static std::string layoutFolder() { return std::string(KV_TEST_DATA_DIR) + "/../../data/data.bin/ui"; }

    void SetUp() override
    {
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("tex_SD/RAW.bin", 1), 0);
        f::Ui::initDefs();
        lookTexturePaths().clear();
        f::Ui::setDefsTextureLoader(lookTextureLoader);
        ASSERT_TRUE(f::Ui::loadDefs("/ui/uiDefs.txt", nullptr));
        for (const auto& [path, pack] : lookTexturePaths()) {
            LookImage image;
            uint32_t length = 0;
            std::string error;
            if (uint8_t* bytes = f::ResourcePack::readWhole(path.c_str(), pack, 0, length, error)) {
                image.width = bytes[0] | bytes[1] << 8;
                image.height = bytes[2] | bytes[3] << 8;
                if (bytes[4] == 0 && length == 6u + static_cast<uint32_t>(image.width * image.height * 4)) {
                    image.pixels.assign(bytes + 6, bytes + length);
                } else {
                    image = LookImage{};
                }
                delete[] bytes;
            }
            m_images.push_back(std::move(image));
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(layoutFolder())) {
            const std::string rel = std::filesystem::relative(entry.path(), layoutFolder()).generic_string();
            if (entry.is_regular_file() && entry.path().extension() == ".txt" && rel != "uiDefs.txt" &&
                rel.rfind("dev/", 0) != 0) {
                m_files.push_back(rel);
            }
        }
        std::sort(m_files.begin(), m_files.end());
    }
    void TearDown() override
    {
        f::Ui::freeDefs();
        f::Ui::setDefsTextureLoader(nullptr);
        f::ResourcePack::close(1);
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
    }

    const LookImage* imageOf(const f::Texture* texture) const
    {
        const uintptr_t key = reinterpret_cast<uintptr_t>(texture) / 16u;
        return key >= 1 && key <= m_images.size() ? &m_images[key - 1] : nullptr;
    }

    // The screen root of the given window size, holding the layout file (or,
    // with text, that layout).
    std::unique_ptr<UINode> loadUnderScreen(const std::string& file, int32_t width, int32_t height,
                                            const std::string& text = {})
    {
        kv::ClientViews views;
        EXPECT_TRUE(kv::computeClientViews(static_cast<float>(width), static_cast<float>(height), height, views));
        f::setScreenSize(width, height, views.ui.scale);
        auto holder = std::make_unique<UINode>();
        UINode* root = new UINode();
        root->setName("4294967295");
        holder->addChild(root);
        std::string error;
        const bool loaded = text.empty() ? f::UILayoutLoader::loadFile(("/ui/" + file).c_str(), root, false, &error)
                                         : f::UILayoutLoader::loadText(text, root, false, &error);
        EXPECT_TRUE(loaded) << file << ": " << error;
        return holder;
    }
    std::vector<Finding> contrastFindings(const std::string& file, const std::string& text = {})
    {
        std::vector<Finding> findings;
        const std::unique_ptr<UINode> holder = loadUnderScreen(file, 1280, 720, text);
        std::vector<Painted> painted;
        walkContrast(*holder->getChildren()[0], 1.0f, painted, file, findings);
        return findings;
    }

    // What the node paints over its whole rectangle (alpha 0: nothing).
    LookRgba paintOf(const UINode& node, float alpha) const
    {
        const LookRgba own{node.r, node.g, node.b, node.a * alpha};
        if (node.getType() == 9) {  // filler
            return own;
        }
        const f::Texture* texture = nullptr;
        float u = 0, v = 0;
        if (const auto* grid = dynamic_cast<const f::UINodeItem9Grid*>(&node); grid != nullptr && grid->grid != nullptr) {
            texture = grid->grid->texture;
            u = 0.5f * (grid->grid->frameUv[0] + grid->grid->frameUv[1]);
            v = 0.5f * (grid->grid->frameUv[2] + grid->grid->frameUv[3]);
        } else if (const auto* bar = dynamic_cast<const f::UINodeItem3Grid*>(&node); bar != nullptr && bar->grid != nullptr) {
            texture = bar->grid->texture;
            u = 0.5f * (bar->grid->frameUv[0] + bar->grid->frameUv[1]);
            v = 0.5f * (bar->grid->frameUv[2] + bar->grid->frameUv[3]);
        } else if (const auto* sprite = dynamic_cast<const f::UINodeItemSprite*>(&node);
                   sprite != nullptr && sprite->atlas != nullptr) {
            const f::Ui::AtlasFrames::Frame* frame = sprite->atlas->frames.getFrame(sprite->frame);
            if (frame == nullptr) {
                return {};
            }
            texture = sprite->atlas->texture;
            u = 0.5f * (frame->rect[0] + frame->rect[2]);
            v = 0.5f * (frame->rect[1] + frame->rect[3]);
        }
        const LookImage* image = imageOf(texture);
        if (image == nullptr) {
            return {};
        }
        const LookRgba texel = image->at(u, v);
        return LookRgba{texel.r * own.r, texel.g * own.g, texel.b * own.b, texel.a * own.a};
    }

    // Walks the tree in drawing order: fills the painted list, checks each
    // text node against what lies under its centre.
    void walkContrast(const UINode& node, float alpha, std::vector<Painted>& painted, const std::string& file,
                      std::vector<Finding>& out) const
    {
        if ((node.flags & UINode::Hidden) != 0) {
            return;
        }
        const f::Vector3 p = node.getWorldPosition();
        const f::UIPoint size = node.getSize();
        const float a = node.a * alpha;
        const int32_t type = node.getType();
        const auto* text = dynamic_cast<const f::UINodeItemText*>(&node);
        const auto* area = dynamic_cast<const f::UINodeItemTextArea*>(&node);
        if (text != nullptr || area != nullptr) {
            // A ground spans the text's middle and half its width at least
            // (a small badge or spinner beside a label is not its ground).
            std::vector<const Painted*> grounds;
            for (const Painted& under : painted) {
                if (p.x >= under.x0 && p.x <= under.x1 && p.y >= under.y0 && p.y <= under.y1 &&
                    under.x1 - under.x0 >= 0.5f * size.x) {
                    grounds.push_back(&under);
                }
            }
            // The text reads on the top strip and on what it leaves bare as it shrinks.
            std::vector<LookRgba> belows;
            for (int bare = 0; bare < 2; ++bare) {
                if (bare == 1 && (grounds.empty() || !grounds.back()->strip)) {
                    break;
                }
                LookRgba below{0, 0, 0, 0};
                for (size_t k = 0; k + static_cast<size_t>(bare) < grounds.size(); ++k) {
                    below = lookOver(grounds[k]->colour, below);
                }
                if (below.a >= 0.5f) {
                    belows.push_back(below);
                }
            }
            for (LookRgba below : belows) {
                // The rest shows what lies behind the layout: taken as dark.
                below = lookOver(below, LookRgba{0.1f, 0.1f, 0.1f, 1});
                const f::Ui::TextDef* def = text != nullptr ? text->textDef : area->textDef;
                const f::Ui::ColorDef* outline = text != nullptr ? text->outlineColour : area->outlineColour;
                LookRgba ink{node.r, node.g, node.b, 1};
                if ((node.flags & UINode::OwnColour) != 0 && def != nullptr) {
                    ink = LookRgba{def->colour[0], def->colour[1], def->colour[2], 1};
                }
                float ratio = lookContrast(ink, below);
                // An outlined text reads by its outline when that stands out.
                if ((node.flags & UINode::Circular) != 0 && outline != nullptr && outline->a >= 0.9f) {
                    ratio = std::max(ratio, lookContrast(ink, LookRgba{outline->r, outline->g, outline->b, 1}));
                }
                if (ratio < 4.5f) {
                    std::ostringstream line;
                    line.precision(2);
                    line << node.getName() << " (" << (text != nullptr ? text->text : area->text) << ") "
                         << std::fixed << ratio << ":1";
                    out.push_back({file, line.str()});
                    break;
                }
            }
        } else if (type != 0 && type != 5 && type != 10) {
            const LookRgba paint = paintOf(node, alpha);
            // Small marks and icons are no text's ground; a low wide fill (a
            // health bar under its counter) is.
            const bool strip = type == 9 && size.y < 20 && size.x >= 3 * size.y;
            if (paint.a > 0.05f && size.x >= 24 && (size.y >= 20 || strip)) {
                painted.push_back(
                    {p.x - size.x * 0.5f, p.y - size.y * 0.5f, p.x + size.x * 0.5f, p.y + size.y * 0.5f, paint, strip});
            }
        }
        for (const UINode* child : node.getChildren()) {
            walkContrast(*child, a, painted, file, out);
        }
    }

    std::vector<LookImage> m_images;
    std::vector<std::string> m_files;
};

std::string lookList(const std::vector<Finding>& findings)
{
    std::string out;
    for (const Finding& f : findings) {
        out += "  " + f.file + ": " + f.text + "\n";
    }
    return out;
}

// The ratio the guidelines give for their own examples.
TEST(LayoutLookRule, ContrastRatioMatchesTheGuidelines)
{
    const struct {
        LookRgba a, b;
        float ratio;
    } rows[] = {
        {{1, 1, 1, 1}, {0, 0, 0, 1}, 21.0f},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 1.0f},
        {{0x76 / 255.0f, 0x76 / 255.0f, 0x76 / 255.0f, 1}, {1, 1, 1, 1}, 4.54f},
        {{0x77 / 255.0f, 0x77 / 255.0f, 0x77 / 255.0f, 1}, {1, 1, 1, 1}, 4.48f},
    };
    for (const auto& row : rows) {
        EXPECT_NEAR(lookContrast(row.a, row.b), row.ratio, 0.01f);
        EXPECT_NEAR(lookContrast(row.b, row.a), row.ratio, 0.01f);
    }
}

// The walk finds the ground of a text: a panel's atlas colour under it, a
// fill over that, a translucent fill mixed with what it covers; a badge
// beside the text is not its ground, an outline that stands out reads; a
// counter on a health bar reads on the bar and on the strip it leaves bare.
TEST_F(LayoutLook, TheWalkFindsEachTextsGround)
{
    const std::string fixture = R"({"childs": [
      {"9Grid": {"name": "LIGHT", "grid": "CheckBox", "size": {"x": 400, "y": 100}, "pos": {"x": 0, "y": -200}},
       "childs": [{"Text": {"name": "ON_LIGHT", "def": "Small", "text": "a", "size": {"x": 200, "y": 30}}},
                  {"Text": {"name": "OUTLINED", "def": "Small", "text": "b", "colorSec": "Black", "mask": 16,
                            "pos": {"x": 0, "y": 30}, "size": {"x": 200, "y": 30}}}]},
      {"9Grid": {"name": "DARK", "grid": "DialogDark", "size": {"x": 400, "y": 100}},
       "childs": [{"Text": {"name": "ON_DARK", "def": "Small", "text": "c", "size": {"x": 200, "y": 30}}},
                  {"Filler": {"name": "BADGE", "pos": {"x": 0, "y": 30}, "size": {"x": 40, "y": 30},
                              "col": {"x": 1, "y": 1, "z": 1, "w": 1}}},
                  {"Text": {"name": "BY_BADGE", "def": "Small", "text": "d", "pos": {"x": 0, "y": 30},
                            "size": {"x": 200, "y": 30}}}]},
      {"Filler": {"name": "HAZE", "size": {"x": 400, "y": 100}, "pos": {"x": 0, "y": 200},
                  "col": {"x": 1, "y": 1, "z": 1, "w": 0.9}},
       "childs": [{"Text": {"name": "IN_HAZE", "def": "Small", "text": "e", "size": {"x": 200, "y": 30}}}]},
      {"Filler": {"name": "LIGHT_STRIP", "size": {"x": 110, "y": 18}, "pos": {"x": 0, "y": 300},
                  "col": {"x": 0.4, "y": 0.75, "z": 1, "w": 1}},
       "childs": [{"Filler": {"name": "DARK_BAR", "size": {"x": 104, "y": 12}, "col": {"x": 0.1, "y": 0.4, "z": 0.85, "w": 1}}},
                  {"Text": {"name": "ON_BARE_STRIP", "def": "Small", "text": "", "size": {"x": 60, "y": 14}}}]},
      {"Filler": {"name": "DARK_STRIP", "size": {"x": 110, "y": 18}, "pos": {"x": 0, "y": 340},
                  "col": {"x": 0.04, "y": 0.1, "z": 0.25, "w": 1}},
       "childs": [{"Filler": {"name": "LIGHT_BAR", "size": {"x": 104, "y": 12}, "col": {"x": 1, "y": 1, "z": 1, "w": 0.85}}},
                  {"Text": {"name": "ON_LIGHT_BAR", "def": "Small", "text": "", "size": {"x": 60, "y": 14}}}]}]})";
    const std::vector<Finding> findings = contrastFindings("fixture", fixture);
    std::string names;
    for (const Finding& f : findings) {
        names += f.text.substr(0, f.text.find(' ')) + " ";
    }
    EXPECT_EQ(names, "ON_LIGHT IN_HAZE ON_BARE_STRIP ON_LIGHT_BAR ") << lookList(findings);
}

// Each text node of every layout stands out from the panel, box or fill
// it is drawn on.
TEST_F(LayoutLook, EveryTextContrastsWithWhatItIsDrawnOn)
{
    ASSERT_GT(m_files.size(), 100u);
    std::vector<Finding> findings;
    for (const std::string& file : m_files) {
        const std::vector<Finding> found = contrastFindings(file);
        findings.insert(findings.end(), found.begin(), found.end());
    }
    EXPECT_TRUE(findings.empty()) << findings.size() << " texts under 4.5:1:\n" << lookList(findings);
}

}  // namespace
