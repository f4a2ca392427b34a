#include "engine/render/SoftwareCopy.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// SDL's x * y / 255, rounded as its blitters round it: exact in 16 bits for bytes.
inline unsigned timesOver255(unsigned x, unsigned y) {
    unsigned v = x * y + 1;
    v += v >> 8;
    return v >> 8;
}

#ifdef __SSE2__
inline __m128i timesOver255(__m128i x, __m128i y) {
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(1));
    v = _mm_add_epi16(v, _mm_srli_epi16(v, 8));
    return _mm_srli_epi16(v, 8);
}

// Two pixels in 16-bit lanes: source R G B A (ABGR8888 bytes), target B G R A (ARGB8888 bytes).
inline __m128i blendTwo(__m128i source, __m128i target, __m128i alpha) {
    // The source's alpha in all four lanes of each pixel, times the alpha mod.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
    a = timesOver255(a, alpha);
    // Premultiplied (the alpha mod keeps alpha below 255, where SDL premultiplies), alpha itself kept.
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    __m128i colour = timesOver255(source, a);
    colour = _mm_or_si128(_mm_andnot_si128(alphaLanes, colour), _mm_and_si128(alphaLanes, a));
    // R G B A -> B G R A, the target's order.
    colour = _mm_shufflehi_epi16(_mm_shufflelo_epi16(colour, 0xC6), 0xC6);
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(timesOver255(target, rest), colour);
}
#endif

}  // namespace

void blendFadedRow(const Uint8* source, Uint8* target, int count, Uint8 alpha) {
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set1_epi16(alpha);
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 4 * x));
        const __m128i low = blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod);
        const __m128i high = blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x) {
        const Uint8* s = source + 4 * x;
        Uint8* d = target + 4 * x;
        const unsigned a = timesOver255(s[3], alpha);
        const unsigned rest = 255 - a;
        d[0] = Uint8(timesOver255(rest, d[0]) + timesOver255(s[2], a));
        d[1] = Uint8(timesOver255(rest, d[1]) + timesOver255(s[1], a));
        d[2] = Uint8(timesOver255(rest, d[2]) + timesOver255(s[0], a));
        d[3] = Uint8(timesOver255(rest, d[3]) + a);
    }
}

SoftwareCopy::~SoftwareCopy() {
    release();
}

void SoftwareCopy::release() {
    SDL_FreeSurface(scratch_);
    scratch_ = nullptr;
}

bool SoftwareCopy::copy(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture,
                        const SDL_Rect& source, const SDL_FRect& destination, Uint8 alpha) {
    if (!renderer || !target || !texture || alpha == 255 ||
        target->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_GetRenderTarget(renderer) != nullptr)
        return false;
    Uint32 format = 0;
    int access = 0, width = 0, height = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    float scaleX = 0, scaleY = 0;
    if (SDL_QueryTexture(texture, &format, &access, &width, &height) != 0 ||
        format != SDL_PIXELFORMAT_ABGR8888 || access != SDL_TEXTUREACCESS_STREAMING ||
        SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_BLEND ||
        SDL_GetTextureScaleMode(texture, &scale) != 0 || scale != SDL_ScaleModeLinear)
        return false;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (scaleX != 1 || scaleY != 1) return false;
    // Unscaled, SDL blends the picture without its stretch: not this.
    if (int(destination.w) == source.w && int(destination.h) == source.h) return false;
    if (source.x < 0 || source.y < 0 || source.w <= 0 || source.h <= 0 || source.x + source.w > width ||
        source.y + source.h > height)
        return false;
    // Where SDL puts it: its rectangle truncated to whole pixels, moved by the viewport, clipped to the
    // viewport and the clip rectangle (SDL's software renderer does the same).
    SDL_Rect viewport, clip;
    SDL_RenderGetViewport(renderer, &viewport);
    const SDL_Rect placed{int(destination.x) + viewport.x, int(destination.y) + viewport.y,
                          int(destination.w), int(destination.h)};
    if (placed.w <= 0 || placed.h <= 0 || placed.w > 65535 || placed.h > 65535) return false;
    SDL_Rect visible = viewport;
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_RenderGetClipRect(renderer, &clip);
        clip.x += viewport.x;
        clip.y += viewport.y;
        if (!SDL_IntersectRect(&viewport, &clip, &visible)) visible = SDL_Rect{0, 0, 0, 0};
    }
    const SDL_Rect bounds{0, 0, target->w, target->h};
    SDL_Rect shown;
    if (!SDL_IntersectRect(&visible, &bounds, &visible) || !SDL_IntersectRect(&placed, &visible, &shown))
        return true;  // nothing of it shows: SDL would draw nothing either
    if (SDL_RenderFlush(renderer) != 0) return false;

    if (!scratch_ || scratch_->w != placed.w || scratch_->h != placed.h) {
        release();
        scratch_ = SDL_CreateRGBSurfaceWithFormat(0, placed.w, placed.h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!scratch_) return false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ABGR8888);
    SDL_Rect from = source;
    const bool stretched = picture && SDL_SoftStretchLinear(picture, &from, scratch_, nullptr) == 0;
    SDL_FreeSurface(picture);
    SDL_UnlockTexture(texture);
    if (!stretched) return false;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(scratch_->pixels) +
                           std::size_t(y - placed.y) * std::size_t(scratch_->pitch) +
                           4 * std::size_t(shown.x - placed.x);
        Uint8* into = static_cast<Uint8*>(target->pixels) + std::size_t(y) * std::size_t(target->pitch) +
                      4 * std::size_t(shown.x);
        blendFadedRow(row, into, shown.w, alpha);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

}  // namespace engine
