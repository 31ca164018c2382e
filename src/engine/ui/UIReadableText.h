#pragma once

namespace f {

class BitmapFont;

// The floor under the interface's text: however small a layout made a text,
// its digits are drawn at least this many pixels of the drawable high (the
// application sets it from the window; 0, the default, leaves every text at
// its layout's size). Text nodes, text areas and lists apply it to their
// scales, keeping the ratio of width to height.
namespace Ui {

// Set for the drawable of the screen record at the time: a floor never
// carries over to another drawable (0 there until set again).
void setReadableTextPixels(float pixels);
float readableTextPixels();

// Raises sx and sy together so that the font's digits stand at least the
// readable height; unchanged when there is no floor or the font's atlas
// (so its size) is not there. frameScale: the vertical scale of the frame
// the text is drawn in (a scaled popup draws its texts smaller).
void makeReadable(BitmapFont& font, float& sx, float& sy, float frameScale = 1.0f);

// Notes a text drawn at scale sy in a frame whose vertical scale is
// frameScale (UI units): the smallest digit height in pixels drawn since the
// last take is kept.
void noteTextDrawn(BitmapFont& font, float sy, float frameScale);
// The smallest noted since the last call (0 when nothing was drawn), and a
// fresh start.
float takeSmallestTextPixels();

}  // namespace Ui
}  // namespace f
