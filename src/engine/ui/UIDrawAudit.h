#pragma once
// What a frame showed, kept to be checked as a player would read it: every
// text a font drew on the screen (its letters' box, its digits' height, its
// colours), the regions drawn over the rest (the navigation bar) and the
// scrolling lists' boxes, the nodes drawn (what covers, what is tapped), in
// drawing order. Off by default: nothing is kept.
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
    // The node that drew it (an index into the audit's node table, -1: none).
    int32_t node = -1;
};

// A node drawn: what it shows (a picture, panel or filler covers what lies
// beneath; a button or a list is what a player taps and reads), its box in
// pixels (clipped) and the nearest drawn node above it in the tree.
struct AuditedNode {
    enum Kind : uint8_t { Covers = 1, Button = 2, List = 4 };
    std::string name;  // "PARENT/NAME"
    float box[4] = {0, 0, 0, 0};
    int32_t order = 0;
    int32_t parent = -1;
    uint8_t kinds = 0;
    // What lies beneath is meant to be hidden: a full-screen node that draws
    // (a dim, a page's ground), an opaque popup panel or a screen drawn over
    // the one before.
    bool ground = false;
    // The layout lays it over what its parent holds (a badge, a ribbon).
    bool laidOver = false;
    // The navigation bar or a node on it (read by its own check).
    bool onBar = false;
};

struct AuditedRegion {
    std::string name;
    float box[4] = {0, 0, 0, 0};
    int32_t order = 0;
};

// A node's flag (layout key "over"): laid over what its parent holds on
// purpose (a badge, a ribbon), not read as covering its siblings.
constexpr uint32_t kLaidOverFlag = 0x10000000u;

void setDrawAudit(bool on);
bool drawAuditOn();
// Forgets the last frame's records: called before a frame is drawn.
void beginAuditFrame();
void auditDrawnText(const BitmapFont::DrawnText& text);
// The tree walk: a node about to draw (centre and size in UI units, the
// alpha it draws with), then its end once its children are drawn. What is
// drawn in between belongs to it.
struct AuditNodeFacts {
    const char* name = nullptr;
    float centreX = 0, centreY = 0, width = 0, height = 0;
    uint8_t kinds = 0;
    bool cover = false;
    bool laidOver = false;
    bool bar = false;
};
void auditNodeBegin(const AuditNodeFacts& facts);
void auditNodeEnd();
// A screen drawn over the one before (a popup's state over the hub): what it
// draws lies on a new layer, not over the page beneath by mistake.
void auditLayer();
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
// two texts over each other, a text or a list under a region drawn after it,
// a text, button or list covered by a node drawn after it (a picture, panel
// or filler, over more than a fifth of the smaller of the two) unless the
// layout means it: the covering node is the covered one's own (its label,
// its badge, a list's rows), lies wholly on a button's face (a popup
// panel's contents, a tap area's icon), is a ground (a full-screen node that
// draws, an opaque popup panel, a screen drawn over the one before, and what
// is drawn after one over what lay beneath it), is laid over its parent's content on purpose, or is on the navigation
// bar over what is not (the bar's own check reads that).
std::vector<std::string> lookFaults(const uint8_t* rgba, int32_t width, int32_t height, float minPixels);

}  // namespace Ui
}  // namespace f
