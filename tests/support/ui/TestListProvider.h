/*
 * Gives a list its row heights, drawing and touch answers from plain public fields, so a test sets
 * them beforehand and reads the recorded counts and cells back afterwards.
 */
#pragma once

// List providers for tests: rows of one height that record what was drawn,
// optionally taking the touches themselves.
#include <vector>

#include "engine/ui/UIWidgets.h"

namespace uitest {

class FixedRowProvider : public f::UINodeItemList::Provider {
public:
    explicit FixedRowProvider(float rowHeight) : height(rowHeight) {}
    float getItemHeight(int32_t) override
    {
        ++heightQueries;
        return height;
    }
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float*, bool pressed,
                  float) override
    {
        drawn.push_back(Cell{index, position.x, position.y, size.w, size.h, pressed});
    }
    bool onTouchDown(int32_t, float, float) override { return takeTouches; }
    bool onTouchUp(int32_t, float, float) override { return takeTouches; }
    bool onTouchMove(int32_t, float, float, float, float) override { return takeTouches; }

    struct Cell {
        int32_t index;
        float x, y, w, h;
        bool pressed;
    };
    float height;
    bool takeTouches = false;
    int32_t heightQueries = 0;
    // Grows by one cell per drawItem call and is not emptied here, so a test that wants a single
    // draw pass clears it first.
    std::vector<Cell> drawn;
};

}  // namespace uitest
