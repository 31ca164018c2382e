#pragma once
// What a frame showed, kept to be checked as a player would read it: every
// text a font drew on the screen (its letters' box, its digits' height, its
// colours), the regions drawn over the rest (the navigation bar) and the
// scrolling lists' boxes, in drawing order. Off by default: nothing is kept.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/BitmapFont.h"

namespace f {
namespace Ui {

struct AuditedText {
    std::string text;
    float box[4] = {0, 0, 0, 0};  // pixels: left, top, right, bottom (clipped)
    float digitPixels = 0;
    Color colour;
    bool outlined = false;
    Color outline;
    int32_t order = 0;
};

struct AuditedRegion {
    std::string name;
    float box[4] = {0, 0, 0, 0};
    int32_t order = 0;
};

void setDrawAudit(bool on);
bool drawAuditOn();
// Forgets the last frame's records: called before a frame is drawn.
void beginAuditFrame();
void auditDrawnText(const BitmapFont::DrawnText& text);
// A node (box in UI units) that covers what was drawn before it.
void auditRegion(const char* name, float left, float top, float right, float bottom);
// An opaque box (UI units) drawn over the rest, such as a popup's panel:
// the texts drawn before it inside it are hidden, not read.
void auditCover(float left, float top, float right, float bottom);
// A scrolling list's box (UI units): its rows show only inside it, so a box
// that reaches under a region drawn later hides its last rows.
void auditList(const char* name, float left, float top, float right, float bottom);
const std::vector<AuditedText>& auditedTexts();
const std::vector<AuditedRegion>& auditedRegions();

// The contrast ratio of two colours as the web's accessibility guidelines
// measure it (1 to 21).
float contrastRatio(const Color& a, const Color& b);

// The faults of the frame recorded, read against its pixels (RGBA, rows
// from the top, width x height), one line each: a text whose digits stand
// under minPixels, a text under 4.5:1 against the ground around its letters
// (an outline that stands out counts), a text cut by the drawable's edge,
// two texts over each other, a text or a list under a region drawn after it.
std::vector<std::string> lookFaults(const uint8_t* rgba, int32_t width, int32_t height, float minPixels);

}  // namespace Ui
}  // namespace f
