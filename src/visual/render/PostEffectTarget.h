#pragma once

#include <cstdint>

namespace f {
class Mesh;
class TextureOffscreen;
}  // namespace f

namespace kv {

// A screen-sized render target a 3D scene is drawn into, then put on the
// screen through a post effect: 0 a copy with a colour, 1 grey scale, 2 the
// menu-background shader, 3 a soft blur blended with the sharp image. The
// previous target can be kept and drawn over the new one (a cross-fade).
class PostEffectTarget {
public:
    PostEffectTarget() = default;
    ~PostEffectTarget();
    PostEffectTarget(const PostEffectTarget&) = delete;
    PostEffectTarget& operator=(const PostEffectTarget&) = delete;

    void create();
    void destroy();
    bool hasTarget() const { return target_ != nullptr; }
    void setEffect(int32_t effect) { effect_ = effect; }
    void begin();
    void updateBlur();
    void present();
    // The same picture made opaque: the screen cleared to opaque black, the
    // effect drawn over it without touching its alpha (one clear instead of
    // a blended full-screen rectangle after it).
    void presentOpaque();
    void replaceTarget(bool linear);
    void setOverlay(bool on, const float colour[4]);

    void setColour(const float colour[4]);
    void setEffectParams(const float params[4]);
    void setBlurAmount(float amount) { blurAmount_ = amount; }

    int32_t width() const { return size_[0]; }
    int32_t height() const { return size_[1]; }
    int32_t blurWidth() const { return blurSize_[0]; }
    int32_t blurHeight() const { return blurSize_[1]; }
    f::TextureOffscreen* target() const { return target_; }
    f::TextureOffscreen* previous() const { return previous_; }
    f::TextureOffscreen* blurTarget(int i) const { return blur_[i]; }

private:
    void drawQuad(f::TextureOffscreen* texture, int32_t slot, const float colour[4]);
    static void deleteTarget(f::TextureOffscreen*& target);

    f::TextureOffscreen* target_ = nullptr;
    f::TextureOffscreen* previous_ = nullptr;
    f::TextureOffscreen* blur_[2] = {nullptr, nullptr};
    bool overlayOn_ = false;
    float overlayColour_[4] = {1, 1, 1, 0.5f};
    float scale_ = 1.0f;
    int32_t size_[2] = {0, 0};
    int32_t blurSize_[2] = {0, 0};
    int32_t effect_ = 0;
    float colour_[4] = {1, 1, 1, 1};
    float effectParams_[4] = {0, 0, 0, 1};
    float blurAmount_ = 0.0f;
    f::Mesh* quad_ = nullptr;
};

}  // namespace kv
