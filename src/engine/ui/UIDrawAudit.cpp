#include "engine/ui/UIDrawAudit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/gfx/GfxState.h"

namespace f {
namespace Ui {

namespace {

bool g_auditOn = false;
int32_t g_auditOrder = 0;
std::vector<AuditedText> g_auditTexts;
std::vector<AuditedRegion> g_auditRegions;
std::vector<AuditedRegion> g_auditLists;
std::vector<AuditedRegion> g_auditCovers;
std::vector<AuditedNode> g_auditNodes;
// The nodes being drawn, outermost first (indexes into g_auditNodes).
std::vector<int32_t> g_auditStack;

// Faint, fading or vanishing texts are passing through, not read.
constexpr float kAuditMinAlpha = 0.5f;
constexpr float kAuditContrast = 4.5f;

float auditChannel(float c)
{
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float auditLuminance(const Color& c)
{
    return 0.2126f * auditChannel(c.r) + 0.7152f * auditChannel(c.g) + 0.0722f * auditChannel(c.b);
}

float auditArea(const float b[4]) { return std::max(0.0f, b[2] - b[0]) * std::max(0.0f, b[3] - b[1]); }

float auditOverlap(const float a[4], const float b[4])
{
    const float w = std::min(a[2], b[2]) - std::max(a[0], b[0]);
    const float h = std::min(a[3], b[3]) - std::max(a[1], b[1]);
    return w > 0 && h > 0 ? w * h : 0.0f;
}

std::string auditQuote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        out += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    }
    return out + "\"";
}

// The ground a text stands on: the commonest colour of a ring just outside
// its letters' box (false when the ring is off the drawable).
bool auditGround(const AuditedText& t, const uint8_t* rgba, int32_t width, int32_t height, Color& ground)
{
    constexpr float kInner = 2.0f;
    constexpr float kOuter = 6.0f;
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(t.box[0] - kOuter)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(t.box[1] - kOuter)));
    const int32_t x1 = std::min(width, static_cast<int32_t>(std::ceil(t.box[2] + kOuter)));
    const int32_t y1 = std::min(height, static_cast<int32_t>(std::ceil(t.box[3] + kOuter)));
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float fy = static_cast<float>(y) + 0.5f;
            if (fx > t.box[0] - kInner && fx < t.box[2] + kInner && fy > t.box[1] - kInner && fy < t.box[3] + kInner) {
                continue;
            }
            const uint8_t* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            ++counts[(uint32_t(p[0] >> 3) << 10) | (uint32_t(p[1] >> 3) << 5) | uint32_t(p[2] >> 3)];
        }
    }
    if (counts.empty()) {
        return false;
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // The middle of the bucket.
    ground = Color{(static_cast<float>((most->first >> 10) & 31) * 8.0f + 4.0f) / 255.0f,
                   (static_cast<float>((most->first >> 5) & 31) * 8.0f + 4.0f) / 255.0f,
                   (static_cast<float>(most->first & 31) * 8.0f + 4.0f) / 255.0f, 1};
    return true;
}

// Whether the text's ink still shows in the frame: something drawn after it
// (a popup's panel) may cover it whole.
bool auditShows(const AuditedText& t, const uint8_t* rgba, int32_t width, int32_t height)
{
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(t.box[0])));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(t.box[1])));
    const int32_t x1 = std::min(width, static_cast<int32_t>(std::ceil(t.box[2])));
    const int32_t y1 = std::min(height, static_cast<int32_t>(std::ceil(t.box[3])));
    int32_t ink = 0;
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            const float d = std::fabs(t.colour.r - p[0] / 255.0f) + std::fabs(t.colour.g - p[1] / 255.0f) +
                            std::fabs(t.colour.b - p[2] / 255.0f);
            ink += d < 0.45f ? 1 : 0;
        }
    }
    const int32_t area = std::max(0, x1 - x0) * std::max(0, y1 - y0);
    return ink >= 3 && ink * 50 >= area;
}

}  // namespace

void setDrawAudit(bool on)
{
    g_auditOn = on;
    beginAuditFrame();
}

bool drawAuditOn() { return g_auditOn; }

void beginAuditFrame()
{
    g_auditOrder = 0;
    g_auditTexts.clear();
    g_auditRegions.clear();
    g_auditLists.clear();
    g_auditCovers.clear();
    g_auditNodes.clear();
    g_auditStack.clear();
}

void auditDrawnText(const BitmapFont::DrawnText& drawn)
{
    if (!g_auditOn || drawn.text == nullptr || drawn.colour.a < kAuditMinAlpha) {
        return;
    }
    AuditedText t;
    t.text = drawn.text;
    std::copy(drawn.box, drawn.box + 4, t.box);
    // A scissored list shows only what falls inside its clip.
    if (g_gfxState != nullptr) {
        const auto clip = g_gfxState->getScissorRect();
        const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
        const bool clipped =
            clip.x != 0 || clip.y != 0 || clip.w != g_screenMetrics.uiWidth || clip.h != g_screenMetrics.uiHeight;
        if (clipped) {
            t.box[0] = std::max(t.box[0], static_cast<float>(clip.x) / k);
            t.box[1] = std::max(t.box[1], static_cast<float>(clip.y) / k);
            t.box[2] = std::min(t.box[2], static_cast<float>(clip.x + clip.w) / k);
            t.box[3] = std::min(t.box[3], static_cast<float>(clip.y + clip.h) / k);
            if (t.box[2] <= t.box[0] || t.box[3] <= t.box[1]) {
                return;
            }
        }
    }
    t.digitPixels = drawn.digitPixels;
    t.colour = drawn.colour;
    t.outlined = drawn.outlined && drawn.outline.a >= 0.9f;
    t.outline = drawn.outline;
    t.order = g_auditOrder++;
    t.node = g_auditStack.empty() ? -1 : g_auditStack.back();
    g_auditTexts.push_back(std::move(t));
}

void auditNodeBegin(const AuditNodeFacts& facts)
{
    if (!g_auditOn) {
        return;
    }
    const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    AuditedNode n;
    n.parent = g_auditStack.empty() ? -1 : g_auditStack.back();
    const std::string own = facts.name != nullptr ? facts.name : "";
    n.name = n.parent >= 0 ? g_auditNodes[static_cast<size_t>(n.parent)].name : std::string();
    n.name = n.name.substr(n.name.rfind('/') == std::string::npos ? 0 : n.name.rfind('/') + 1) + "/" + own;
    float box[4] = {facts.centreX - facts.width * 0.5f, facts.centreY - facts.height * 0.5f,
                    facts.centreX + facts.width * 0.5f, facts.centreY + facts.height * 0.5f};
    const float screen = static_cast<float>(g_screenMetrics.uiWidth) * static_cast<float>(g_screenMetrics.uiHeight);
    // A full-screen node that draws (a dim, a page's ground) starts a layer;
    // a container the size of the screen (a tree's root) does not.
    n.ground = facts.cover ||
               ((facts.kinds & AuditedNode::Covers) != 0 && screen > 0.0f && auditArea(box) >= 0.9f * screen);
    // Inside a scissored list only its clip shows.
    if (g_gfxState != nullptr) {
        const auto clip = g_gfxState->getScissorRect();
        box[0] = std::max(box[0], static_cast<float>(clip.x));
        box[1] = std::max(box[1], static_cast<float>(clip.y));
        box[2] = std::min(box[2], static_cast<float>(clip.x + clip.w));
        box[3] = std::min(box[3], static_cast<float>(clip.y + clip.h));
    }
    for (int32_t i = 0; i < 4; ++i) {
        n.box[i] = box[i] / k;
    }
    n.kinds = facts.kinds;
    // A touch area as tall or wide as the screen (a page's scroller) is
    // no button to cover.
    if (facts.height >= 0.9f * static_cast<float>(g_screenMetrics.uiHeight) ||
        facts.width >= 0.9f * static_cast<float>(g_screenMetrics.uiWidth)) {
        n.kinds &= static_cast<uint8_t>(~AuditedNode::Button);
    }
    n.laidOver = facts.laidOver;
    n.onBar = facts.bar || (n.parent >= 0 && g_auditNodes[static_cast<size_t>(n.parent)].onBar);
    n.order = g_auditOrder++;
    g_auditStack.push_back(static_cast<int32_t>(g_auditNodes.size()));
    g_auditNodes.push_back(std::move(n));
}

void auditLayer()
{
    if (!g_auditOn) {
        return;
    }
    const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    AuditedNode n;
    n.name = "layer";
    n.box[2] = static_cast<float>(g_screenMetrics.uiWidth) / k;
    n.box[3] = static_cast<float>(g_screenMetrics.uiHeight) / k;
    n.ground = true;
    n.order = g_auditOrder++;
    g_auditNodes.push_back(std::move(n));
}

void auditNodeEnd()
{
    if (g_auditOn && !g_auditStack.empty()) {
        g_auditStack.pop_back();
    }
}

namespace {

void auditBox(std::vector<AuditedRegion>& into, const char* name, float left, float top, float right, float bottom)
{
    if (!g_auditOn) {
        return;
    }
    const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    AuditedRegion r;
    r.name = name != nullptr ? name : "";
    r.box[0] = left / k;
    r.box[1] = top / k;
    r.box[2] = right / k;
    r.box[3] = bottom / k;
    r.order = g_auditOrder++;
    into.push_back(std::move(r));
}

}  // namespace

void auditRegion(const char* name, float left, float top, float right, float bottom)
{
    auditBox(g_auditRegions, name, left, top, right, bottom);
}

void auditCover(float left, float top, float right, float bottom)
{
    auditBox(g_auditCovers, "cover", left, top, right, bottom);
}

void auditList(const char* name, float left, float top, float right, float bottom)
{
    auditBox(g_auditLists, name, left, top, right, bottom);
}

const std::vector<AuditedText>& auditedTexts() { return g_auditTexts; }
const std::vector<AuditedRegion>& auditedRegions() { return g_auditRegions; }

namespace {

// Whether node `inner` is `outer` or lies in its subtree.
bool auditWithin(const std::vector<AuditedNode>& nodes, int32_t inner, int32_t outer)
{
    for (int32_t i = inner; i >= 0; i = nodes[static_cast<size_t>(i)].parent) {
        if (i == outer) {
            return true;
        }
    }
    return false;
}

// Whether something drawn after `box` (order) and before `before` is a
// ground over most of it: what lay there is beneath a new layer.
bool auditBeneathGround(const std::vector<AuditedNode>& nodes, const float box[4], int32_t after, int32_t before)
{
    for (const AuditedNode& g : nodes) {
        if (g.ground && g.order > after && g.order < before && auditOverlap(box, g.box) > 0.8f * auditArea(box)) {
            return true;
        }
    }
    return false;
}

// A text, a button or a list covered where the layout does not mean it.
std::vector<std::string> coveredFaults(const std::vector<AuditedNode>& nodes, const std::vector<AuditedText>& texts)
{
    // What may be covered: a text's letters (by the node that drew it), a
    // button, a list.
    struct Under {
        const char* what;
        std::string label;
        const float* box;
        int32_t order;
        int32_t node;
        bool onBar;
    };
    std::vector<Under> under;
    // Covered whole, a text is still one the player cannot read.
    for (const AuditedText& t : texts) {
        const bool onBar = t.node >= 0 && nodes[static_cast<size_t>(t.node)].onBar;
        under.push_back({"text", auditQuote(t.text), t.box, t.order, t.node, onBar});
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const AuditedNode& n = nodes[i];
        if ((n.kinds & (AuditedNode::Button | AuditedNode::List)) != 0 && !n.ground) {
            under.push_back({(n.kinds & AuditedNode::List) != 0 ? "list" : "button", auditQuote(n.name), n.box,
                             n.order, static_cast<int32_t>(i), n.onBar});
        }
    }
    std::vector<std::string> out;
    for (const Under& u : under) {
        if (auditArea(u.box) <= 0.0f) {
            continue;
        }
        for (size_t j = 0; j < nodes.size(); ++j) {
            const AuditedNode& b = nodes[j];
            const int32_t bi = static_cast<int32_t>(j);
            if (b.order <= u.order || (b.kinds & AuditedNode::Covers) == 0 || b.ground) {
                continue;
            }
            // The bar's own check reads what lies under it.
            if (b.onBar && !u.onBar) {
                continue;
            }
            const float w = std::min(u.box[2], b.box[2]) - std::max(u.box[0], b.box[0]);
            const float h = std::min(u.box[3], b.box[3]) - std::max(u.box[1], b.box[1]);
            if (w <= 2.0f || h <= 2.0f || w * h <= 0.2f * std::min(auditArea(u.box), auditArea(b.box))) {
                continue;
            }
            // Its own label, badge or rows; a node laid over its parent's
            // content on purpose; a new layer drawn between.
            if (u.node >= 0 && auditWithin(nodes, bi, u.node)) {
                continue;
            }
            if (b.laidOver && u.node >= 0 && b.parent >= 0 && auditWithin(nodes, u.node, b.parent)) {
                continue;
            }
            // A button's face carries what lies wholly on it (a popup's
            // panel its contents, a tap area its icon); its texts are read
            // on their own. A list's rows are not a face.
            if (std::strcmp(u.what, "button") == 0 && b.box[0] >= u.box[0] - 1.0f && b.box[1] >= u.box[1] - 1.0f &&
                b.box[2] <= u.box[2] + 1.0f && b.box[3] <= u.box[3] + 1.0f) {
                continue;
            }
            if (auditBeneathGround(nodes, u.box, u.order, b.order)) {
                continue;
            }
            out.push_back(std::string(u.what) + " covered by " + auditQuote(b.name) + ": " + u.label);
        }
    }
    return out;
}

}  // namespace

float contrastRatio(const Color& a, const Color& b)
{
    const float la = auditLuminance(a);
    const float lb = auditLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::vector<std::string> lookFaults(const uint8_t* rgba, int32_t width, int32_t height, float minPixels)
{
    std::vector<std::string> out;
    char line[160];
    const std::vector<AuditedText>& texts = g_auditTexts;
    // A list's last rows scrolled to the end stand in its box's bottom: a
    // bar drawn over that part hides them (a pixel of rounding aside).
    for (const AuditedRegion& list : g_auditLists) {
        for (const AuditedRegion& r : g_auditRegions) {
            const float w = std::min(list.box[2], r.box[2]) - std::max(list.box[0], r.box[0]);
            const float h = std::min(list.box[3], r.box[3]) - std::max(list.box[1], r.box[1]);
            if (r.order > list.order && w > 1.0f && h > 1.0f) {
                std::snprintf(line, sizeof line, "list under the %s by %.0f px: ", r.name.c_str(), double(h));
                out.push_back(line + auditQuote(list.name));
            }
        }
    }
    // Texts covered whole by what was drawn later are not read.
    std::vector<bool> shows(texts.size(), true);
    for (size_t i = 0; rgba != nullptr && i < texts.size(); ++i) {
        shows[i] = auditShows(texts[i], rgba, width, height);
    }
    // A later text of the same colour in the same place would pass for its
    // ink: what an opaque cover hides is not read at all.
    for (size_t i = 0; i < texts.size(); ++i) {
        for (const AuditedRegion& c : g_auditCovers) {
            if (c.order > texts[i].order && auditOverlap(texts[i].box, c.box) > 0.8f * auditArea(texts[i].box)) {
                shows[i] = false;
            }
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const AuditedText& t = texts[i];
        const std::string quoted = auditQuote(t.text);
        for (const AuditedRegion& r : g_auditRegions) {
            if (r.order > t.order && auditOverlap(t.box, r.box) > 0.2f * auditArea(t.box)) {
                out.push_back("text under the " + r.name + ": " + quoted);
            }
        }
        if (!shows[i]) {
            continue;
        }
        // A hair under the floor is the floor (float rounding).
        if (t.digitPixels < minPixels - 0.05f) {
            std::snprintf(line, sizeof line, "text under %.0f px (%.1f px): ", double(minPixels), double(t.digitPixels));
            out.push_back(line + quoted);
        }
        // Partly shown: a text wholly off the drawable is not seen at all.
        const bool shown = t.box[2] > 0.0f && t.box[0] < static_cast<float>(width) && t.box[3] > 0.0f &&
                           t.box[1] < static_cast<float>(height);
        if (shown && (t.box[0] < -1.0f || t.box[1] < -1.0f || t.box[2] > static_cast<float>(width) + 1.0f ||
                      t.box[3] > static_cast<float>(height) + 1.0f)) {
            std::snprintf(line, sizeof line, "text cut by the screen's edge at %.0f,%.0f-%.0f,%.0f: ", double(t.box[0]),
                          double(t.box[1]), double(t.box[2]), double(t.box[3]));
            out.push_back(line + quoted);
        }
        Color ground;
        if (rgba != nullptr && auditGround(t, rgba, width, height, ground)) {
            float ratio = contrastRatio(t.colour, ground);
            if (t.outlined) {
                ratio = std::max(ratio, contrastRatio(t.colour, t.outline));
            }
            if (ratio < kAuditContrast) {
                std::snprintf(line, sizeof line, "text under 4.5:1 (%.1f:1 on #%02X%02X%02X): ", double(ratio),
                              unsigned(std::lround(ground.r * 255)), unsigned(std::lround(ground.g * 255)),
                              unsigned(std::lround(ground.b * 255)));
                out.push_back(line + quoted);
            }
        }
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const AuditedText& u = texts[j];
            const float shared = auditOverlap(t.box, u.box);
            // The same text twice in one place is one drawing (a shadow).
            if (shows[j] && shared > 0.2f * std::min(auditArea(t.box), auditArea(u.box)) && t.text != u.text) {
                out.push_back("texts over each other: " + quoted + " and " + auditQuote(u.text));
            }
        }
    }
    for (std::string& fault : coveredFaults(g_auditNodes, texts)) {
        out.push_back(std::move(fault));
    }
    return out;
}

}  // namespace Ui
}  // namespace f
