#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/Camera.h"

namespace f {
class Texture;
class TextureOffscreen;
}  // namespace f

namespace kv {

class ResourceObject;

// The body and lid parts of every chest type, shared by the chest widget,
// the chest scene and the results, and the clan chest's label: a small
// target the clan's number is drawn into, bound instead of the label part's
// own texture wherever that part is drawn.
class ChestModels {
public:
    static constexpr int32_t RowCount = 19;
    // Row 14's third lid part carries the label.
    static constexpr int32_t LabelRow = 14;
    static constexpr int32_t LabelLidPart = 2;
    static constexpr int32_t LabelSize = 128;

    struct Part {
        int32_t resource = 0;
        int32_t material = -1;  // -1: none (a halo)
        ResourceObject* model = nullptr;
        f::Texture* materialTexture = nullptr;
        f::Matrix4 matrix = f::Matrix4::identity();
    };
    struct Row {
        std::vector<Part> body;
        std::vector<Part> lid;
    };

    // Fills the rows and the pool, loading every part's model, and makes the
    // label target when none exists. A rebuild starts the lists afresh.
    static void build();
    // Empties the lists; full also destroys the label target.
    static void release(bool full);
    static bool built();

    // Null outside 0..18 or while not built.
    static Row* row(int32_t index);
    static std::vector<Part>& pool();

    static f::TextureOffscreen* labelTarget();
    static void bindLabel();
    // The clan chest's number: drawn into the target at the next widget draw.
    static void setLabelText(const std::string& text);
    static const std::string& labelText();
    static bool labelDirty();
    // Draws the label text when it changed or the target lost its pixels.
    static void refreshLabel();
    static void renderLabel(const char* text, float scale);
    // The resource of row 14's label part (-1 before a build).
    static int32_t labelResource();
};

}  // namespace kv
