/*
 * Turns strings into textures through a system-text rasteriser and keeps them in one shared cache,
 * which the dynamic text node uses to measure and draw itself. A lookup first drops stale entries
 * when a purge is due, then searches the bucket for its key and renders on a miss. The cache owns
 * the textures, so a returned pointer holds until a purge, a forced render or a removal deletes
 * it. Text is rasterised at pointSize / uiScale, and the node multiplies by uiScale again when it
 * measures or draws.
 */
#include "engine/ui/UIDynamicText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/util/MurmurHash2.h"
#include "platform/image/ImageBuffer.h"
#include "platform/services/Platform.h"

namespace f {

namespace {
constexpr uint32_t kUiDynamicTextSeed = 179424691u;
constexpr int32_t kUiDynamicTextShader = 30;
}  // namespace

DynamicTextCache& DynamicTextCache::instance()
{
    static DynamicTextCache cache;
    return cache;
}

void DynamicTextCache::setRasteriser(Rasteriser rasteriser) { m_rasteriser = rasteriser; }

float DynamicTextCache::clampPointSize(float pointSize)
{
    // The negated test also catches NaN, which `pointSize <= 0` would let through to the integer
    // cast in keyOf.
    if (!(pointSize > 0.0f)) {
        return 0.0f;
    }
    return std::min(pointSize, 1024.0f);
}

uint64_t DynamicTextCache::keyOf(const std::string& text, float pointSize)
{
    const auto size = static_cast<uint64_t>(clampPointSize(pointSize));
    const uint32_t hash = murmurHash2(text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFFF)),
                                      kUiDynamicTextSeed);
    // Size in the high half, hash in the low half: 24.7 gives (24 << 32) | hash, the same key as
    // 24.2.
    return (size << 32) | hash;
}

Texture* DynamicTextCache::getTexture(const std::string& text, float pointSize)
{
    return lookup(text, pointSize, 0.0f, false);
}

Texture* DynamicTextCache::getWrappedTexture(const std::string& text, bool forceRender, float pointSize,
                                             float maxWidth)
{
    // A NaN width would never equal itself in lookup's comparison, so each call would add another
    // entry; it becomes 0, which means unwrapped.
    return lookup(text, pointSize, std::isfinite(maxWidth) && maxWidth > 0.0f ? maxWidth : 0.0f, forceRender);
}

Texture* DynamicTextCache::lookup(const std::string& text, float pointSize, float maxWidth, bool forceRender)
{
    const int64_t now = uiHost().wallClockSeconds();
    // Must come before the bucket reference is taken, because purge erases empty buckets. Purges
    // are more than 30 s apart, so an entry can outlive the limit: last used at 100 with
    // m_lastPurge 99, it survives the purge at 130 (30 is not more than 30) and can go at 161 at
    // the earliest.
    if (now - m_lastPurge > PURGE_AFTER_SECONDS) {
        purge(now);
        m_lastPurge = now;
    }
    const uint64_t key = keyOf(text, pointSize);
    std::vector<Entry>& bucket = m_entries[key];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->text == text && it->maxWidth == maxWidth) {
            if (!forceRender) {
                it->lastUse = now;
                return it->texture;
            }
            // The old texture goes before the new one is rendered, so pointers handed out earlier
            // are dead and a forced render that fails leaves no entry.
            delete it->texture;
            bucket.erase(it);
            break;
        }
    }
    Texture* texture = render(text, clampPointSize(pointSize), maxWidth);
    if (texture == nullptr) {
        // m_entries[key] created the bucket even on a miss, so an empty one is taken out again.
        if (bucket.empty()) {
            m_entries.erase(key);
        }
        return nullptr;
    }
    bucket.push_back(Entry{text, maxWidth, texture, now});
    return texture;
}

Texture* DynamicTextCache::render(const std::string& text, float pointSize, float maxWidth)
{
    // A 24-point text at uiScale 0.5 is rasterised at 48 and scaled by 0.5 when drawn. A scale
    // that is not positive counts as 1, which also avoids dividing by zero.
    const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    ImageBuffer image;
    Rasteriser draw = m_rasteriser != nullptr ? m_rasteriser : &Platform::drawSystemText;
    const int width = draw(text.c_str(), image, pointSize / k, maxWidth / k);
    // The stored sizes are 16 bits wide, and the buffer must cover the whole image before upload
    // is given these dimensions.
    if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
                                  static_cast<size_t>(ImageBuffer::bytesPerPixel(image.format))) {
        return nullptr;
    }
    auto* texture = new Texture();
    texture->format = 21;
    texture->upload(image.pixels.data(), image.pixels.size(), image.width, image.height, image.format, true);
    texture->width = static_cast<float>(image.width);
    texture->height = static_cast<float>(image.height);
    texture->storedWidth = static_cast<uint16_t>(maxWidth > 0.0f ? std::clamp(width, 0, 0xFFFF) : image.width);
    texture->storedHeight = static_cast<uint16_t>(image.height);
    return texture;
}

void DynamicTextCache::remove(Texture* texture)
{
    // Stops at the first match, since erasing invalidates the iterators in use. A texture the
    // cache does not hold is not deleted.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        for (auto e = it->second.begin(); e != it->second.end(); ++e) {
            if (e->texture == texture) {
                delete e->texture;
                it->second.erase(e);
                if (it->second.empty()) {
                    m_entries.erase(it);
                }
                return;
            }
        }
    }
}

void DynamicTextCache::removeKey(uint64_t key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return;
    }
    for (Entry& e : it->second) {
        delete e.texture;
    }
    m_entries.erase(it);
}

void DynamicTextCache::clear()
{
    for (auto& [key, bucket] : m_entries) {
        for (Entry& e : bucket) {
            delete e.texture;
        }
    }
    m_entries.clear();
}

void DynamicTextCache::purge(int64_t now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto& bucket = it->second;
        for (auto e = bucket.begin(); e != bucket.end();) {
            if (now - e->lastUse > PURGE_AFTER_SECONDS) {
                delete e->texture;
                e = bucket.erase(e);
            } else {
                ++e;
            }
        }
        it = bucket.empty() ? m_entries.erase(it) : std::next(it);
    }
}

void DynamicTextCache::touch() { m_lastPurge = uiHost().wallClockSeconds(); }

size_t DynamicTextCache::size() const
{
    size_t n = 0;
    for (const auto& [key, bucket] : m_entries) {
        n += bucket.size();
    }
    return n;
}

// ---- The dynamic text node ------------------------------------------------------

Size2 UINodeItemTextDynamic::updateTexture(bool fitWidth)
{
    DynamicTextCache& cache = DynamicTextCache::instance();
    Texture* texture = cache.getWrappedTexture(text, false, pointSize, getSize().x);
    if (texture == nullptr) {
        return Size2{0, 0};
    }
    const float k = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    const float d = texture->width * k;
    const float hh = texture->height * k;
    // The sizes were copied out first because this deletes the texture. Its entry goes too, so the
    // next lookup of this text and width renders again.
    cache.remove(texture);
    if (fitWidth) {
        // Needs the old w, so it is worked out before w shrinks.
        const float shift = (d - w) * 0.5f;
        w = std::min(w, d);
        if (anchorX == 0.0f) {
            x += shift;
        } else if (anchorX == 1.0f) {
            x -= shift;
        }
    }
    h = hh;
    return Size2{d, hh};
}

void UINodeItemTextDynamic::draw(Matrix4& matrix, const float colour[4])
{
    if (g_gfxState == nullptr || Draw2D::currentShader() < 0 || text.empty()) {
        return;
    }
    const float k0 = g_screenMetrics.uiScale > 0.0f ? g_screenMetrics.uiScale : 1.0f;
    const Vector3 position{matrix.m[12], matrix.m[13], 0};
    // Length of the transformed x axis, so a rotated node still yields its scale.
    const float s = std::sqrt(matrix.m[0] * matrix.m[0] + matrix.m[1] * matrix.m[1]);
    const float width = getSize().x;
    DynamicTextCache& cache = DynamicTextCache::instance();
    Texture* texture = (flags & TextDynamicTexture) != 0 ? cache.getTexture(text, pointSize)
                                                         : cache.getWrappedTexture(text, false, pointSize, width);
    if (texture == nullptr) {
        dirty = false;
        return;
    }
    Draw2D::end();
    Draw2D::begin(kUiDynamicTextShader, k0);
    const float k = k0 * s;
    Size2 quad{texture->width * k, texture->height * k};
    visibleWidth = k * static_cast<float>(texture->storedWidth);
    if (visibleWidth > width) {
        // The text is squeezed to the node's width while the image's extra margin is kept: with k
        // = 1, an image 256 wide holding 220 of text in a node of 200 gives 200 + 36 = 236.
        quad.w = width + k * (texture->width - static_cast<float>(texture->storedWidth));
        visibleWidth = width;
    }
    // With s = 1, a quad of 100 in a width of 200 moves by -50 for alignment 1 and by +50 for
    // alignment 2; other values leave it in place.
    float dx = 0;
    if (alignment == 1) {
        dx = (quad.w - width * s) * 0.5f;
    } else if (alignment == 2) {
        dx = (width * s - quad.w) * 0.5f;
    }
    const UvRect whole{0, 0, 1, 1};
    if (shadow != 0) {
        const Color sc{shadowColour[0], shadowColour[1], shadowColour[2], shadowColour[3]};
        // Fifteen copies, three across and five along y, spread the shadow further towards
        // positive y. They are drawn before the text so that it lies on top.
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 3; ++j) {
                Draw2D::drawSprite(texture, Vector3{position.x + dx + static_cast<float>(i), position.y +
                                                                                                 static_cast<float>(j),
                                                    0},
                                   quad, whole, sc, angle);
            }
        }
    }
    Draw2D::drawSprite(texture, Vector3{position.x + dx, position.y, 0}, quad, whole,
                       Color{colour[0], colour[1], colour[2], colour[3]}, angle);
    Draw2D::end();
    Draw2D::begin(13, k0);
    dirty = false;
}

}  // namespace f
