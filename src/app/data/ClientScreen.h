#pragma once

#include <cstdint>

namespace kv {

// One view record: sizes, interface scale and projection values.
struct ClientView {
    float width = 0;
    float height = 0;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    float scaledWidth = 0;
    float scaledHeight = 0;
    float scale = 1.0f;
    float fovDegrees = 0;
    float aspect = 0;
    float nearDistance = 0;
    float farDistance = 0;
    float minusTanHalfFov = 0;
};

struct ClientViews {
    ClientView world;
    ClientView ui;
};

// The world and interface views of a drawable of W x H pixels (h its integer
// height): the interface scale keeps about 768 UI units of height, the world
// field of view widens a little on tall and narrow screens. False (views
// untouched) for a drawable without area.
bool computeClientViews(float width, float height, int32_t pixelHeight, ClientViews& out);

// Computes the views of the current drawable and makes the interface view
// the engine's screen record and the drawable the battle camera's viewport
// (a running battle is framed again when the size changed); a 0 x 0
// drawable keeps the previous metrics.
bool updateScreenMetrics(int32_t pixelWidth, int32_t pixelHeight);

// The smallest height (pixels) the interface draws a text's digits at on a
// drawable pixelHeight high: 12 from 720 lines up, times the display's
// content scale; below, less with the window, none at 180 lines (the
// layouts' own sizes there).
float readableTextPixels(int32_t pixelHeight, float contentScale);
const ClientViews& clientViews();

// Inline icons of the main font: icon byte -> "UI:Menu" frame index.
constexpr int32_t TextIconCount = 16;
// The frame index of an icon, or -1 for an icon not set or out of range.
int32_t textIconFrame(int32_t icon);
// Width of an icon drawn at height for a frame of frameWidth x frameHeight:
// 0 for a frame without height.
float textIconWidth(float frameWidth, float frameHeight, float height);

// The main font's palette: 20 RGBA colours.
constexpr int32_t PaletteSize = 20;
const float (&mainFontPalette())[PaletteSize][4];

}  // namespace kv
