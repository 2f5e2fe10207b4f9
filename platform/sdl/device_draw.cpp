// The picture of the frame and the textures drawn into it. A texture is its
// texels, held once in memory; the renderer holds none of them, only the
// one picture that Present shows.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;  // 0xAARRGGBB, row 0 at the top
};

std::vector<std::unique_ptr<Texture>> gTextures;  // device id - 1
std::vector<std::uint32_t> gPicture;
int gWidth = 0;
int gHeight = 0;
SDL_Surface* gPictureSurface = nullptr;

Texture* Find(std::uint32_t id) {
    if (id == 0 || id > gTextures.size()) {
        return nullptr;
    }
    return gTextures[id - 1].get();
}

}  // namespace

namespace SdlInternal {

bool StartDraw(int width, int height) {
    gWidth = width;
    gHeight = height;
    gPicture.assign(static_cast<std::size_t>(width) * height, 0);
    gPictureSurface =
        SDL_CreateRGBSurfaceWithFormatFrom(gPicture.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
    if (gPictureSurface == nullptr) {
        Warn("cannot make the picture", SDL_GetError());
        return false;
    }
    return true;
}

void StopDraw() {
    gTextures.clear();
    if (gPictureSurface != nullptr) {
        SDL_FreeSurface(gPictureSurface);
        gPictureSurface = nullptr;
    }
    gPicture.clear();
    gPicture.shrink_to_fit();
    gWidth = 0;
    gHeight = 0;
}

std::uint32_t* PicturePixels() {
    return gPicture.data();
}

int PictureWidth() {
    return gWidth;
}

int PictureHeight() {
    return gHeight;
}

SDL_Surface* PictureSurface() {
    return gPictureSurface;
}

}  // namespace SdlInternal

namespace Device {

std::uint32_t CreateTexture(int width, int height, const std::uint32_t* argb) {
    if (gPictureSurface == nullptr || width <= 0 || height <= 0 || argb == nullptr) {
        return 0;
    }
    auto tex = std::make_unique<Texture>();
    tex->width = width;
    tex->height = height;
    tex->texels.assign(argb, argb + static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < gTextures.size(); ++i) {
        if (gTextures[i] == nullptr) {
            gTextures[i] = std::move(tex);
            return static_cast<std::uint32_t>(i + 1);
        }
    }
    gTextures.push_back(std::move(tex));
    return static_cast<std::uint32_t>(gTextures.size());
}

void DestroyTexture(std::uint32_t texture) {
    if (Find(texture) != nullptr) {
        gTextures[texture - 1].reset();
    }
}

void DrawQuad(std::uint32_t texture, const Vertex corners[4], int blendMode) {
    const Texture* tex = Find(texture);
    if (tex == nullptr || gPicture.empty()) {
        return;
    }
    SdlInternal::RasterQuad(SdlInternal::PictureRows{gPicture.data(), gWidth, 0, gHeight}, tex->texels.data(),
                            tex->width, tex->height, corners, blendMode);
}

void Clear(std::uint32_t argb) {
    std::fill(gPicture.begin(), gPicture.end(), argb & 0xFFFFFFu);
}

}  // namespace Device
