// SoftwareCopy: a picture copied, scaled with linear filtering, at an opacity below full, straight into the
// surface that SDL's software renderer draws into, with the pixels SDL_RenderCopyExF gives for it (upright,
// unflipped, not tinted) to the last bit. SDL scales the whole picture into a scratch surface, converts
// that to the target's format, copies it again for a turn of nothing, and blends it channel by channel; this
// scales it with SDL's own SDL_SoftStretchLinear into a scratch kept between frames and blends the visible
// part with SDL's arithmetic four pixels at a time. The title's first frame is one such copy (its sky,
// fading in): about 11 ms in SDL, a third of that here.
//
// Does not draw anything else: any other copy (a turn, a flip, a tint, full opacity, nearest filtering,
// another format, a render target texture, a renderer scale) is refused, and the caller hands it to SDL.
// Flushes SDL's queued commands first, so that what SDL drew before lies beneath.
#pragma once

#include <SDL.h>

namespace engine {

class SoftwareCopy {
  public:
    SoftwareCopy() = default;
    ~SoftwareCopy();
    SoftwareCopy(const SoftwareCopy&) = delete;
    SoftwareCopy& operator=(const SoftwareCopy&) = delete;

    // Draws `source` of `texture` (ABGR8888, streaming, blended, linear) into `destination` of the
    // renderer's frame at `alpha` (below 255), as SDL_RenderCopyExF(renderer, texture, &source,
    // &destination, 0, nullptr, SDL_FLIP_NONE) would with that alpha mod and a white colour mod (the
    // texture's own mods are not read: the copy's are these). `target` is the
    // surface `renderer` was made on (SDL_CreateSoftwareRenderer, ARGB8888). False, having drawn nothing,
    // for anything it does not draw exactly so.
    bool copy(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture, const SDL_Rect& source,
              const SDL_FRect& destination, Uint8 alpha);
    // Lets the scratch surface go (a memory warning).
    void release();

  private:
    SDL_Surface* scratch_ = nullptr;
};

// The blend of one row: `count` pixels of `source` (ABGR8888, straight alpha) over `target` (ARGB8888) at
// alpha mod `alpha` (below 255), as SDL's ARGB8888 modulate-and-blend blitter computes them.
void blendFadedRow(const Uint8* source, Uint8* target, int count, Uint8 alpha);

}  // namespace engine
