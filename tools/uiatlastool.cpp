// kv_uiatlastool IN.json IMAGE_OUT [FRAMES_OUT]
// Draws the UI atlas pieces a JSON text describes into one RGBA image
// resource and, with FRAMES_OUT, writes their atlas frame file:
//   {"width": 128, "height": 128,
//    "pieces": [{"name": "panel.png", "kind": "panel", "rect": [x, y, w, h],
//                "fill": "RRGGBBAA", "fill2": "RRGGBBAA", "edge": "RRGGBBAA",
//                "border": 2, "radius": 6, "mark": "check", "markColour": "RRGGBBAA"}]}
// Kinds: "panel" (a rounded rectangle: fill, or a top-to-bottom gradient
// from fill to fill2, inside an edge of border pixels), "circle" (the same
// as a disc). "mark" adds "check", "plus" or "cross" on top. Pieces are
// placed where rect says (pixels, top-left origin); "frame": false draws a
// piece without a frame. Edges are anti-aliased over one pixel. Marks also
// "arrow" (to the top edge), "chevron" (to the bottom edge), "star", "exclaim"
// "dot" and "wedge" (a filled triangle pointing to the right edge). "kind":
// "icon" draws nothing of its own: its "shapes" (see shapeDistance) make a
// picture over a clear ground. "size": [w, h] gives the frame a size other than its pixels
// (a small drawing that stands for a larger picture).
#include "tools/lib/AtlasFrameWriter.h"
#include "tools/lib/ToolFiles.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba parseColour(const Json::Value& v, Rgba otherwise)
{
    if (!v.isString() || v.asString().size() != 8) {
        return otherwise;
    }
    const unsigned long x = std::strtoul(v.asCString(), nullptr, 16);
    return Rgba{static_cast<float>((x >> 24) & 0xFF) / 255.0f, static_cast<float>((x >> 16) & 0xFF) / 255.0f,
                static_cast<float>((x >> 8) & 0xFF) / 255.0f, static_cast<float>(x & 0xFF) / 255.0f};
}

Rgba mix(Rgba a, Rgba b, float t)
{
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Signed distance from p to a rounded box of half size (hx, hy) and radius r.
float roundBox(float px, float py, float hx, float hy, float r)
{
    const float qx = std::fabs(px) - hx + r;
    const float qy = std::fabs(py) - hy + r;
    const float ox = std::max(qx, 0.0f);
    const float oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float len = dx * dx + dy * dy;
    float t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (ax + t * dx);
    const float ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Distance to the mark's strokes in a unit square (0..1 both ways).
float markDistance(const std::string& mark, float u, float v)
{
    if (mark == "check") {
        return std::min(segmentDistance(u, v, 0.22f, 0.52f, 0.42f, 0.72f), segmentDistance(u, v, 0.42f, 0.72f, 0.8f, 0.3f));
    }
    if (mark == "plus") {
        return std::min(segmentDistance(u, v, 0.5f, 0.22f, 0.5f, 0.78f), segmentDistance(u, v, 0.22f, 0.5f, 0.78f, 0.5f));
    }
    if (mark == "cross") {
        return std::min(segmentDistance(u, v, 0.28f, 0.28f, 0.72f, 0.72f), segmentDistance(u, v, 0.72f, 0.28f, 0.28f, 0.72f));
    }
    if (mark == "arrow") {  // pointing to the top edge
        return std::min({segmentDistance(u, v, 0.5f, 0.86f, 0.5f, 0.16f), segmentDistance(u, v, 0.5f, 0.14f, 0.24f, 0.42f),
                         segmentDistance(u, v, 0.5f, 0.14f, 0.76f, 0.42f)});
    }
    if (mark == "chevron") {  // pointing to the bottom edge
        return std::min(segmentDistance(u, v, 0.2f, 0.32f, 0.5f, 0.7f), segmentDistance(u, v, 0.5f, 0.7f, 0.8f, 0.32f));
    }
    if (mark == "star") {  // eight rays from the centre
        float d = 1e9f;
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * 0.78539816f;
            const float dx = 0.36f * std::cos(a);
            const float dy = 0.36f * std::sin(a);
            d = std::min(d, segmentDistance(u, v, 0.5f - dx, 0.5f - dy, 0.5f + dx, 0.5f + dy));
        }
        return d;
    }
    if (mark == "exclaim") {
        return std::min(segmentDistance(u, v, 0.5f, 0.2f, 0.5f, 0.56f), segmentDistance(u, v, 0.5f, 0.76f, 0.5f, 0.77f));
    }
    if (mark == "wedge") {
        // Inside the triangle: on the mark; outside: the distance to it.
        const float ax = 0.12f, ay = 0.1f, bx = 0.12f, by = 0.9f, cx = 0.9f, cy = 0.5f;
        const bool inside = u >= ax && (v - ay) * (cx - ax) >= (u - ax) * (cy - ay) &&
                            (v - by) * (cx - bx) <= (u - bx) * (cy - by);
        return inside ? 0.0f
                      : std::min({segmentDistance(u, v, ax, ay, bx, by), segmentDistance(u, v, bx, by, cx, cy),
                                  segmentDistance(u, v, cx, cy, ax, ay)});
    }
    if (mark == "dot") {
        return std::max(std::hypot(u - 0.5f, v - 0.5f) - 0.1f, 0.0f);
    }
    return 1e9f;
}

// Signed distance (unit square, negative inside) to a filled polygon.
float polygonDistance(const Json::Value& points, float u, float v)
{
    const Json::ArrayIndex n = points.size();
    float d = 1e9f;
    bool inside = false;
    for (Json::ArrayIndex i = 0, j = n - 1; i < n; j = i++) {
        const float xi = points[i][0].asFloat(), yi = points[i][1].asFloat();
        const float xj = points[j][0].asFloat(), yj = points[j][1].asFloat();
        d = std::min(d, segmentDistance(u, v, xj, yj, xi, yi));
        if ((yi > v) != (yj > v) && u < (xj - xi) * (v - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside ? -d : d;
}

bool numbers(const Json::Value& v, Json::ArrayIndex count)
{
    if (!v.isArray() || v.size() != count) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        if (!v[i].isNumeric()) {
            return false;
        }
    }
    return true;
}

// Signed distance (unit square) to one shape of an icon: "circle" [x, y, r],
// "poly" [[x, y], ...], "line" [x0, y0, x1, y1] with "width", "box"
// [x0, y0, x1, y1] with "radius"; "stroke" hollows it to a ring of that
// width. False for a shape it cannot read.
bool shapeDistance(const Json::Value& shape, float u, float v, float& d)
{
    if (numbers(shape["circle"], 3)) {
        const Json::Value& c = shape["circle"];
        d = std::hypot(u - c[0].asFloat(), v - c[1].asFloat()) - c[2].asFloat();
    } else if (shape["poly"].isArray() && shape["poly"].size() >= 3) {
        for (const Json::Value& point : shape["poly"]) {
            if (!numbers(point, 2)) {
                return false;
            }
        }
        d = polygonDistance(shape["poly"], u, v);
    } else if (numbers(shape["line"], 4)) {
        const Json::Value& l = shape["line"];
        d = segmentDistance(u, v, l[0].asFloat(), l[1].asFloat(), l[2].asFloat(), l[3].asFloat()) -
            0.5f * shape.get("width", 0.1f).asFloat();
    } else if (numbers(shape["box"], 4)) {
        const Json::Value& b = shape["box"];
        const float x0 = b[0].asFloat(), y0 = b[1].asFloat(), x1 = b[2].asFloat(), y1 = b[3].asFloat();
        d = roundBox(u - 0.5f * (x0 + x1), v - 0.5f * (y0 + y1), 0.5f * std::fabs(x1 - x0), 0.5f * std::fabs(y1 - y0),
                     std::min(shape.get("radius", 0.0f).asFloat(), 0.5f * std::min(std::fabs(x1 - x0), std::fabs(y1 - y0))));
    } else {
        return false;
    }
    if (shape.isMember("stroke")) {
        d = std::fabs(d) - 0.5f * shape["stroke"].asFloat();
    }
    return true;
}

void blend(std::vector<uint8_t>& pixels, int width, int x, int y, Rgba c)
{
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    const float da = static_cast<float>(p[3]) / 255.0f;
    const float oa = c.a + da * (1.0f - c.a);
    auto channel = [&](int i, float s) {
        const float d = static_cast<float>(p[i]) / 255.0f;
        const float o = oa > 0 ? (s * c.a + d * da * (1.0f - c.a)) / oa : 0.0f;
        p[i] = static_cast<uint8_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255.0f));
    };
    channel(0, c.r);
    channel(1, c.g);
    channel(2, c.b);
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255.0f));
}

bool drawPiece(const Json::Value& piece, int width, int height, std::vector<uint8_t>& pixels, int& x, int& y, int& w,
               int& h)
{
    const Json::Value& rect = piece["rect"];
    if (!rect.isArray() || rect.size() != 4) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        if (!rect[i].isInt()) {
            return false;
        }
    }
    x = rect[0].asInt();
    y = rect[1].asInt();
    w = rect[2].asInt();
    h = rect[3].asInt();
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) {
        return false;
    }
    const std::string kind = piece.get("kind", "panel").asString();
    const Rgba fill = parseColour(piece["fill"], Rgba{1, 1, 1, 1});
    const Rgba fill2 = parseColour(piece["fill2"], fill);
    const Rgba edge = parseColour(piece["edge"], fill);
    const Rgba markColour = parseColour(piece["markColour"], Rgba{1, 1, 1, 1});
    const std::string mark = piece.get("mark", "").asString();
    const float border = piece.get("border", 0).asFloat();
    const float hx = static_cast<float>(w) * 0.5f;
    const float hy = static_cast<float>(h) * 0.5f;
    float radius = kind == "circle" ? std::min(hx, hy) : piece.get("radius", 0).asFloat();
    radius = std::clamp(radius, 0.0f, std::min(hx, hy));
    const float stroke = std::max(1.0f, static_cast<float>(std::min(w, h)) * 0.09f);
    for (int py = 0; py < h && kind != "icon"; ++py) {
        for (int px = 0; px < w; ++px) {
            const float cx = static_cast<float>(px) + 0.5f - hx;
            const float cy = static_cast<float>(py) + 0.5f - hy;
            const float d = roundBox(cx, cy, hx, hy, radius);
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (coverage <= 0) {
                continue;
            }
            const float t = h > 1 ? static_cast<float>(py) / static_cast<float>(h - 1) : 0.0f;
            Rgba c = mix(fill, fill2, t);
            if (border > 0) {
                c = mix(c, edge, std::clamp(d + border + 0.5f, 0.0f, 1.0f));
            }
            c.a *= coverage;
            blend(pixels, width, x + px, y + py, c);
            if (!mark.empty()) {
                const float u = (static_cast<float>(px) + 0.5f) / static_cast<float>(w);
                const float v = (static_cast<float>(py) + 0.5f) / static_cast<float>(h);
                const float md = markDistance(mark, u, v) * static_cast<float>(std::min(w, h));
                Rgba m = markColour;
                m.a *= std::clamp(stroke * 0.5f + 0.5f - md, 0.0f, 1.0f);
                if (m.a > 0) {
                    blend(pixels, width, x + px, y + py, m);
                }
            }
        }
    }
    // An icon's shapes, in order, over what the piece drew: each anti-aliased
    // over a pixel, with an edge of "border" (unit lengths) in "edge".
    const Json::Value& shapes = piece["shapes"];
    if (!shapes.isNull() && !shapes.isArray()) {
        return false;
    }
    const float side = static_cast<float>(std::min(w, h));
    for (const Json::Value& shape : shapes) {
        const Rgba shapeFill = parseColour(shape["fill"], Rgba{1, 1, 1, 1});
        const Rgba shapeEdge = parseColour(shape["edge"], shapeFill);
        const float shapeBorder = shape.get("border", 0.0f).asFloat() * side;
        for (int py = 0; py < h; ++py) {
            for (int px = 0; px < w; ++px) {
                // Unit coordinates over the square centred in the piece.
                const float u = (static_cast<float>(px) + 0.5f - 0.5f * static_cast<float>(w - std::min(w, h))) / side;
                const float v = (static_cast<float>(py) + 0.5f - 0.5f * static_cast<float>(h - std::min(w, h))) / side;
                float d = 0;
                if (!shapeDistance(shape, u, v, d)) {
                    return false;
                }
                const float dp = d * side;
                const float coverage = std::clamp(0.5f - dp, 0.0f, 1.0f);
                if (coverage <= 0) {
                    continue;
                }
                Rgba c = shapeBorder > 0 ? mix(shapeFill, shapeEdge, std::clamp(dp + shapeBorder + 0.5f, 0.0f, 1.0f))
                                         : shapeFill;
                c.a *= coverage;
                blend(pixels, width, x + px, y + py, c);
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kv_uiatlastool IN.json IMAGE_OUT [FRAMES_OUT]\n");
        return 2;
    }
    Json::Value root;
    if (!kv::readToolJson("kv_uiatlastool", argv[1], root)) {
        return 1;
    }
    const int width = root.get("width", 0).asInt();
    const int height = root.get("height", 0).asInt();
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || !root["pieces"].isArray()) {
        std::fprintf(stderr, "%s: needs width and height (1-4096) and a pieces array\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    kv::AtlasFrameWriter frames;
    const Json::Value& pieces = root["pieces"];
    for (Json::ArrayIndex i = 0; i < pieces.size(); ++i) {
        const Json::Value& piece = pieces[i];
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        if (!piece.isObject() || !drawPiece(piece, width, height, pixels, x, y, w, h)) {
            std::fprintf(stderr, "%s: piece %u needs rect [x, y, w, h] inside the image and readable shapes\n",
                         argv[1], i);
            return 1;
        }
        if (piece.get("frame", true).asBool()) {
            if (!piece["name"].isString()) {
                std::fprintf(stderr, "%s: piece %u needs a name\n", argv[1], i);
                return 1;
            }
            const Json::Value& size = piece["size"];
            if (size.isArray() && size.size() == 2 && size[0].isNumeric() && size[1].isNumeric()) {
                // A frame drawn at a lower resolution than the size it stands for.
                const float corners[4] = {static_cast<float>(x) / static_cast<float>(width),
                                          static_cast<float>(y) / static_cast<float>(height),
                                          static_cast<float>(x + w) / static_cast<float>(width),
                                          static_cast<float>(y + h) / static_cast<float>(height)};
                frames.add(piece["name"].asString(), corners, size[0].asFloat(), size[1].asFloat());
            } else {
                frames.addPixels(piece["name"].asString(), x, y, w, h, width, height);
            }
        }
    }
    if (!kv::writeToolOutput("kv_uiatlastool", argv[2], kv::imageResourceRgba(width, height, pixels))) {
        return 1;
    }
    if (argc == 4 && !kv::writeToolOutput("kv_uiatlastool", argv[3], frames.build())) {
        return 1;
    }
    return 0;
}
