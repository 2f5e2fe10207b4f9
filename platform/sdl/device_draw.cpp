// Textures and quads. Every quad is two triangles through SDL_RenderGeometry
// with the quad colour on each vertex, so rotated and mirrored quads are
// exact. Only SDL's built-in blend modes exist on the software renderer; the
// alpha test and multiply are made from them with prepared texture copies.
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// A texel whose final alpha (texture alpha x quad alpha / 255) is this or
// less is not drawn.
constexpr int kAlphaTestLimit = 8;

struct Texture {
    SDL_Texture* base = nullptr;
    int width = 0;
    int height = 0;
    // The texels as the game gave them: the software renderer's own surface,
    // or a copy for a texture with own alphas on other renderers; null when
    // they are read back from the renderer for the one multiply copy.
    const std::uint32_t* texels = nullptr;
    std::vector<std::uint32_t> copy;
    // Some texel has an alpha other than 0 and 255, so the alpha test
    // depends on the quad's alpha and needs a copy per quad alpha.
    bool partialAlpha = false;
    std::map<int, SDL_Texture*> tested;      // quad alpha -> texels failing the test cleared
    std::map<int, SDL_Texture*> multiplied;  // quad alpha -> failing 0, passing opaque
};

std::vector<std::unique_ptr<Texture>> gTextures;  // device id - 1

Texture* Find(std::uint32_t id) {
    if (id == 0 || id > gTextures.size()) {
        return nullptr;
    }
    return gTextures[id - 1].get();
}

bool PassesAlphaTest(std::uint32_t texel, int quadAlpha) {
    return static_cast<int>(texel >> 24) * quadAlpha / 255 > kAlphaTestLimit;
}

SDL_Texture* Upload(int w, int h, const std::uint32_t* argb, SDL_TextureAccess access = SDL_TEXTUREACCESS_STATIC) {
    SDL_Texture* t = SDL_CreateTexture(SdlInternal::Renderer(), SDL_PIXELFORMAT_ARGB8888, access, w, h);
    if (t == nullptr) {
        SdlInternal::Warn("cannot create a texture", SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, argb, w * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

// A renderer other than the software one holds the picture where it cannot
// be read directly; it is drawn 1:1 into a target and read from there.
bool ReadBack(const Texture& tex, std::vector<std::uint32_t>& out) {
    SDL_Renderer* renderer = SdlInternal::Renderer();
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tex.width, tex.height);
    if (target == nullptr) {
        SdlInternal::Warn("cannot read a texture back", SDL_GetError());
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    out.resize(static_cast<std::size_t>(tex.width) * tex.height);
    bool done = SDL_SetRenderTarget(renderer, target) == 0 &&
                SDL_SetTextureBlendMode(tex.base, SDL_BLENDMODE_NONE) == 0 &&
                SDL_RenderCopy(renderer, tex.base, nullptr, nullptr) == 0 &&
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), tex.width * 4) == 0;
    SDL_SetRenderTarget(renderer, previous);
    SDL_DestroyTexture(target);
    if (!done) {
        SdlInternal::Warn("cannot read a texture back", SDL_GetError());
    }
    return done;
}

// Texels that fail the alpha test become 0x00000000; for multiply the rest
// become opaque, so that MUL leaves the target alone under a cleared texel
// and multiplies it by the texel colour elsewhere.
SDL_Texture* PreparedCopy(Texture& tex, int quadAlpha, bool multiply) {
    std::map<int, SDL_Texture*>& cache = multiply ? tex.multiplied : tex.tested;
    int key = tex.partialAlpha ? quadAlpha : 255;
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    std::vector<std::uint32_t> copy;
    if (tex.texels != nullptr) {
        copy.assign(tex.texels, tex.texels + static_cast<std::size_t>(tex.width) * tex.height);
    } else if (!ReadBack(tex, copy)) {
        cache[key] = nullptr;
        return nullptr;
    }
    for (std::uint32_t& texel : copy) {
        if (!PassesAlphaTest(texel, key)) {
            texel = 0;
        } else if (multiply) {
            texel |= 0xFF000000u;
        }
    }
    SDL_Texture* t = Upload(tex.width, tex.height, copy.data());
    cache[key] = t;
    return t;
}

void DestroyCopies(std::map<int, SDL_Texture*>& cache) {
    for (auto& entry : cache) {
        if (entry.second != nullptr) {
            SDL_DestroyTexture(entry.second);
        }
    }
    cache.clear();
}

// SDL's software triangle walk turns coordinates into fixed point and
// crashes on values far outside the screen or not numbers at all; such a
// quad has no sensible picture, so it is not drawn.
bool Drawable(const Device::Vertex corners[4]) {
    constexpr float kMaxPosition = 1e6f;
    constexpr float kMaxTexel = 16384.0f;
    for (int i = 0; i < 4; ++i) {
        const Device::Vertex& c = corners[i];
        if (!(std::fabs(c.x) <= kMaxPosition && std::fabs(c.y) <= kMaxPosition && std::fabs(c.u) <= kMaxTexel &&
              std::fabs(c.v) <= kMaxTexel)) {
            return false;
        }
    }
    return true;
}

// Two triangles sharing the diagonal 0-2. SDL's software renderer draws
// an upright pair like that as a scaled copy, which first makes a picture of
// the whole scaled quad; for a quad much larger than the screen the other
// diagonal is used, which SDL walks as triangles clipped to the screen.
const int* QuadIndices(const Device::Vertex corners[4]) {
    static const int kCopy[6] = {0, 1, 2, 0, 2, 3};
    static const int kTriangles[6] = {0, 1, 3, 1, 2, 3};
    constexpr float kLargest = 2048.0f;
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::fmin(minX, corners[i].x);
        maxX = std::fmax(maxX, corners[i].x);
        minY = std::fmin(minY, corners[i].y);
        maxY = std::fmax(maxY, corners[i].y);
    }
    return (maxX - minX > kLargest || maxY - minY > kLargest) ? kTriangles : kCopy;
}

SDL_Color VertexColour(std::uint32_t argb, bool opaque) {
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                     opaque ? Uint8{255} : static_cast<Uint8>(argb >> 24)};
}

bool HasPartialAlpha(const std::uint32_t* argb, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t a = argb[i] >> 24;
        if (a != 0 && a != 255) {
            return true;
        }
    }
    return false;
}

bool RendererHas(Uint32 flag) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(SdlInternal::Renderer(), &info) == 0 && (info.flags & flag) != 0;
}

bool SoftwareRenderer() {
    return RendererHas(SDL_RENDERER_SOFTWARE);
}

// Keyed and opaque textures need only one multiply copy, made at most once,
// so their texels can be read back then; a texture with own alphas needs a
// copy per quad alpha and keeps its texels.
bool TargetsReadable() {
    return RendererHas(SDL_RENDERER_TARGETTEXTURE);
}

// The software renderer keeps a streaming texture as a plain surface that
// lives as long as the texture and that only updates write to, so its texels
// are read in place instead of holding a second copy of every picture.
const std::uint32_t* SurfaceTexels(SDL_Texture* t, int width) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        return nullptr;
    }
    SDL_UnlockTexture(t);
    return pitch == width * 4 ? static_cast<const std::uint32_t*>(pixels) : nullptr;
}

bool UploadBase(Texture& tex, const std::uint32_t* argb) {
    if (SoftwareRenderer()) {
        tex.base = Upload(tex.width, tex.height, argb, SDL_TEXTUREACCESS_STREAMING);
        tex.texels = tex.base != nullptr ? SurfaceTexels(tex.base, tex.width) : nullptr;
        if (tex.texels != nullptr) {
            return true;
        }
        if (tex.base != nullptr) {
            SDL_DestroyTexture(tex.base);
        }
    }
    tex.base = Upload(tex.width, tex.height, argb);
    if (tex.base == nullptr) {
        return false;
    }
    if (!tex.partialAlpha && TargetsReadable()) {
        return true;
    }
    tex.copy.assign(argb, argb + static_cast<std::size_t>(tex.width) * tex.height);
    tex.texels = tex.copy.data();
    return true;
}

}  // namespace

namespace SdlInternal {

bool StartDraw() {
    StartRaster();
    return true;
}

void StopDraw() {
    for (std::size_t i = 0; i < gTextures.size(); ++i) {
        Device::DestroyTexture(static_cast<std::uint32_t>(i + 1));
    }
    gTextures.clear();
}

}  // namespace SdlInternal

namespace Device {

std::uint32_t CreateTexture(int width, int height, const std::uint32_t* argb) {
    if (SdlInternal::Renderer() == nullptr || width <= 0 || height <= 0 || argb == nullptr) {
        return 0;
    }
    auto tex = std::make_unique<Texture>();
    tex->width = width;
    tex->height = height;
    tex->partialAlpha = HasPartialAlpha(argb, static_cast<std::size_t>(width) * height);
    if (!UploadBase(*tex, argb)) {
        return 0;
    }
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
    Texture* tex = Find(texture);
    if (tex == nullptr) {
        return;
    }
    SDL_DestroyTexture(tex->base);
    DestroyCopies(tex->tested);
    DestroyCopies(tex->multiplied);
    gTextures[texture - 1].reset();
}

void DrawQuad(std::uint32_t texture, const Vertex corners[4], int blendMode) {
    SDL_Renderer* renderer = SdlInternal::Renderer();
    if (renderer == nullptr || !Drawable(corners)) {
        return;
    }
    Texture* tex = Find(texture);
    if (tex != nullptr && SdlInternal::RasterQuad(tex->texels, tex->width, tex->height, corners, blendMode)) {
        return;
    }
    int quadAlpha = static_cast<int>(corners[0].argb >> 24);
    SDL_Texture* use = (tex != nullptr) ? tex->base : nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    bool opaqueVertices = false;
    switch (blendMode) {
    case 0:
        mode = SDL_BLENDMODE_NONE;
        opaqueVertices = true;
        break;
    case 2:
        mode = SDL_BLENDMODE_ADD;
        break;
    case 3:
        mode = SDL_BLENDMODE_MUL;
        opaqueVertices = true;
        break;
    default:
        break;
    }
    if (tex != nullptr && blendMode == 3) {
        use = PreparedCopy(*tex, quadAlpha, true);
    } else if (tex != nullptr && blendMode != 0 && tex->partialAlpha) {
        use = PreparedCopy(*tex, quadAlpha, false);
    }
    if (tex != nullptr && use == nullptr) {
        return;
    }
    float uScale = (tex != nullptr) ? 1.0f / static_cast<float>(tex->width) : 0.0f;
    float vScale = (tex != nullptr) ? 1.0f / static_cast<float>(tex->height) : 0.0f;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{corners[i].x, corners[i].y};
        v[i].color = VertexColour(corners[i].argb, opaqueVertices);
        v[i].tex_coord = SDL_FPoint{corners[i].u * uScale, corners[i].v * vScale};
    }
    if (use != nullptr) {
        SDL_SetTextureBlendMode(use, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer, mode);
    }
    SDL_RenderGeometry(renderer, use, v, 4, QuadIndices(corners), 6);
}

}  // namespace Device
