#pragma once

#include <map>
#include <memory>

#include "online/web/ImageCache.h"

namespace f {
class Texture;
}

namespace kv::Online {

// The image cache's pictures as engine textures on the current graphics
// platform. Entries holding one join the graphics cache's disposable list,
// so a lost context releases them and the cache downloads them again.
class PictureTextures : public TextureService {
public:
    PictureTextures();
    ~PictureTextures() override;
    PictureTextures(const PictureTextures&) = delete;
    PictureTextures& operator=(const PictureTextures&) = delete;

    std::unique_ptr<CachedTexture> makeTexture(const f::ImageBuffer& rgba, bool linearFilter, bool mipmaps) override;
    void releaseTexture(CachedTexture& texture) override;
    void registerDisposable(GpuDisposable* item) override;
    void unregisterDisposable(GpuDisposable* item) override;

    // The engine texture behind one this service made (null otherwise).
    static f::Texture* engineTexture(const CachedTexture* texture);
    // What a picture that did not decode shows.
    f::Texture& placeholder();

private:
    class Disposable;
    std::map<GpuDisposable*, std::unique_ptr<Disposable>> m_disposables;
    std::unique_ptr<f::Texture> m_placeholder;
};

// The game's service, installed in the process-wide image cache by the
// online bring-up where a graphics platform draws.
PictureTextures& pictureTextures();

// What to draw for a requested picture: its texture, the placeholder when
// the download did not decode, null while it loads or after a failure.
f::Texture* pictureTexture(int32_t key);

} // namespace kv::Online
