// The picture of the frame and the textures drawn into it. A texture is its
// texels, held once in memory; the renderer holds none of them, only the
// one picture that Present shows.
//
// Clears and quads are kept in draw order and drawn when the picture is
// needed, each band of rows by its own thread running through every quad in
// order, so every pixel gets the same blends in the same order as if drawn
// at once. Text lines are blitted by SDL's blitters on this thread, between
// the runs of quads they fall between.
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

enum class Kind : std::uint8_t { Clear, Quad, Line };

struct Command {
    Kind kind;
    std::uint8_t mode;     // quads: the blend mode; lines: 1 when blended
    std::uint32_t colour;  // clears: the colour; lines: the tint
    const Texture* texture;
    SDL_Surface* line;
    int x;
    int y;
    Device::Vertex corners[4];
};

std::vector<std::unique_ptr<Texture>> gTextures;  // device id - 1
std::vector<std::uint32_t> gPicture;
int gWidth = 0;
int gHeight = 0;
SDL_Surface* gPictureSurface = nullptr;
std::vector<Command> gCommands;

Texture* Find(std::uint32_t id) {
    if (id == 0 || id > gTextures.size()) {
        return nullptr;
    }
    return gTextures[id - 1].get();
}

struct Run {
    const Command* first;
    const Command* last;
};

// One band's rows through a run of clears and quads.
void DrawBand(void* context, int top, int bottom) {
    const Run& run = *static_cast<const Run*>(context);
    SdlInternal::PictureRows rows{gPicture.data(), gWidth, gHeight, top, bottom};
    for (const Command* c = run.first; c != run.last; ++c) {
        if (c->kind == Kind::Clear) {
            std::fill(gPicture.begin() + static_cast<std::ptrdiff_t>(top) * gWidth,
                      gPicture.begin() + static_cast<std::ptrdiff_t>(bottom) * gWidth, c->colour);
        } else {
            SdlInternal::RasterQuad(rows, c->texture->texels.data(), c->texture->width, c->texture->height,
                                    c->corners, c->mode);
        }
    }
}

void DrawLine(const Command& c) {
    SDL_Surface* line = c.line;
    SDL_SetSurfaceBlendMode(line, c.mode != 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetSurfaceColorMod(line, (c.colour >> 16) & 0xFF, (c.colour >> 8) & 0xFF, c.colour & 0xFF);
    SDL_SetSurfaceAlphaMod(line, c.colour >> 24);
    SDL_Rect dst{c.x, c.y, line->w, line->h};
    SDL_BlitSurface(line, nullptr, gPictureSurface, &dst);
}

// Draws everything kept since the last time into the picture.
void Finish() {
    const Command* c = gCommands.data();
    const Command* end = c + gCommands.size();
    while (c != end) {
        Run run{c, c};
        while (run.last != end && run.last->kind != Kind::Line) {
            ++run.last;
        }
        if (run.last != run.first) {
            SdlInternal::RunInBands(gHeight, DrawBand, &run);
        }
        c = run.last;
        if (c != end) {
            DrawLine(*c);
            ++c;
        }
    }
    gCommands.clear();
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
    StartBands();
    return true;
}

void StopDraw() {
    StopBands();
    gCommands.clear();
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

const std::uint32_t* FinishedPicture() {
    Finish();
    return gPicture.data();
}

SDL_Surface* FinishedPictureSurface() {
    Finish();
    return gPictureSurface;
}

int PictureWidth() {
    return gWidth;
}

int PictureHeight() {
    return gHeight;
}

void BlitLine(SDL_Surface* line, int x, int y, bool blend, std::uint32_t argb) {
    if (gPictureSurface == nullptr || line == nullptr) {
        return;
    }
    Command c{};
    c.kind = Kind::Line;
    c.mode = blend ? 1 : 0;
    c.colour = argb;
    c.line = line;
    c.x = x;
    c.y = y;
    gCommands.push_back(c);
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
        // A scene may let its pictures go after drawing with them and before
        // the frame is shown: what it drew goes into the picture first.
        Finish();
        gTextures[texture - 1].reset();
    }
}

void DrawQuad(std::uint32_t texture, const Vertex corners[4], int blendMode) {
    const Texture* tex = Find(texture);
    if (tex == nullptr || gPictureSurface == nullptr) {
        return;
    }
    Command c{};
    c.kind = Kind::Quad;
    c.mode = static_cast<std::uint8_t>(blendMode);
    c.texture = tex;
    std::copy(corners, corners + 4, c.corners);
    gCommands.push_back(c);
}

void Clear(std::uint32_t argb) {
    if (gPictureSurface == nullptr) {
        return;
    }
    // Nothing drawn before a clear can show.
    gCommands.clear();
    Command c{};
    c.kind = Kind::Clear;
    c.colour = argb & 0xFFFFFFu;
    gCommands.push_back(c);
}

}  // namespace Device
