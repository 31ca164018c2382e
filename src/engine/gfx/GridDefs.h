#pragma once

#include <cstdint>

namespace f {
namespace Ui {

// What a 9-grid definition holds after its name and texture: the border
// strips in texture coordinates, the frame's edges and the borders' display
// sizes (multiplied by the texture's pixel size when drawn).
struct Grid9Body {
    float borderUv[4] = {};    // left, right, top, bottom
    float frameUv[4] = {};     // left u, right u, top v, bottom v
    float borderSize[4] = {};  // left, top, right, bottom (this order)
    uint8_t flags = 0;         // bit 0: no centre piece
};

// A 3-grid's body: two caps and a stretched middle.
struct Grid3Body {
    float capUv[2] = {};     // first, last
    float frameUv[4] = {};   // left u, right u, top v, bottom v
    float capSize[2] = {};   // first, last
    uint8_t orientation = 0;  // 0 horizontal, 1 vertical
};

}  // namespace Ui
}  // namespace f
