// CopyPlacement: whether a textured quad can be drawn with SDL_RenderCopyExF, and with which arguments.
//
// A quad maps a texture rectangle to the frame by an affine map. SDL's copy draws exactly the maps that
// are a rotation, a scale along the picture's own axes and a translation, with an optional mirror (a
// flip), from a whole-pixel source rectangle. placeAsCopy() finds those arguments or says no: a skewed
// map (the picture's edges not at right angles in the frame, as a parent's non-uniform scale with a
// child's rotation makes), texture edges not along the texture's axes, a source rectangle that is not
// whole pixels, or a picture too thin to see.
//
// Pure arithmetic: it does not draw, touch SDL state, or know about nodes.
#pragma once

#include <SDL.h>

namespace engine {

struct CopyPlacement {
    SDL_Rect source;        // texture pixels
    SDL_FRect destination;  // frame pixels, whole numbers, before the turn about its centre
    double angle = 0;       // degrees clockwise on screen, in [0, 360)
    SDL_RendererFlip flip = SDL_FLIP_NONE;
};

// Three corners of the quad, bottom-left, bottom-right and top-left of the picture as the node shows it:
// their frame positions (pixels, y down) and their texture positions (texture pixels, y down). The
// fourth corner follows from them. softwareTurn: the copy is for SDL's software renderer, whose turns
// (other than quarter turns) land half a pixel off; the destination makes up for it. False when the quad
// must be drawn as geometry.
bool placeAsCopy(const SDL_FPoint frame[3], const SDL_FPoint texel[3], bool softwareTurn, CopyPlacement* out);

}  // namespace engine
