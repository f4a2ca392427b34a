#include "engine/render/CopyPlacement.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Texture positions come from normalised coordinates multiplied back, so whole pixels arrive a little off.
constexpr double kTexelSlack = 1e-2;
// The cosine of the angle between the picture's edges that still counts as square: a corner then moves
// less than a tenth of a pixel on a 1000-pixel picture.
constexpr double kSquareCosine = 1e-4;
// Turns this close to a quarter are made exact, so SDL takes its lossless quarter-turn path.
constexpr double kQuarterSlackDegrees = 1e-3;

bool wholePixel(double v, int* out) {
    double r = std::round(v);
    if (std::fabs(v - r) > kTexelSlack) return false;
    *out = int(r);
    return true;
}

}  // namespace

bool placeAsCopy(const SDL_FPoint frame[3], const SDL_FPoint texel[3], bool softwareTurn,
                 CopyPlacement* out) {
    // Texture steps along the picture's bottom edge (1) and up its left edge (2).
    const double t1x = double(texel[1].x) - texel[0].x, t1y = double(texel[1].y) - texel[0].y;
    const double t2x = double(texel[2].x) - texel[0].x, t2y = double(texel[2].y) - texel[0].y;
    const double p1x = double(frame[1].x) - frame[0].x, p1y = double(frame[1].y) - frame[0].y;
    const double p2x = double(frame[2].x) - frame[0].x, p2y = double(frame[2].y) - frame[0].y;
    // Frame steps per texture pixel along the texture's x (s) and y (t) axes.
    double sx, sy, tx, ty;
    const double tiny = kTexelSlack;
    if (std::fabs(t1y) < tiny && std::fabs(t2x) < tiny && std::fabs(t1x) >= 1 && std::fabs(t2y) >= 1) {
        sx = p1x / t1x, sy = p1y / t1x, tx = p2x / t2y, ty = p2y / t2y;
    } else if (std::fabs(t1x) < tiny && std::fabs(t2y) < tiny && std::fabs(t1y) >= 1 && std::fabs(t2x) >= 1) {
        // A frame stored turned a quarter: the picture's bottom edge runs along the texture's y axis.
        sx = p2x / t2x, sy = p2y / t2x, tx = p1x / t1y, ty = p1y / t1y;
    } else {
        return false;
    }
    const double farX = texel[0].x + t1x + t2x, farY = texel[0].y + t1y + t2y;
    int x0, y0, x1, y1;
    if (!wholePixel(std::min<double>(texel[0].x, farX), &x0) ||
        !wholePixel(std::max<double>(texel[0].x, farX), &x1) ||
        !wholePixel(std::min<double>(texel[0].y, farY), &y0) ||
        !wholePixel(std::max<double>(texel[0].y, farY), &y1))
        return false;
    const int sw = x1 - x0, sh = y1 - y0;
    if (sw <= 0 || sh <= 0) return false;

    const double sLength = std::hypot(sx, sy), tLength = std::hypot(tx, ty);
    if (sLength * sw < 0.5 || tLength * sh < 0.5) return false;
    if (std::fabs(sx * tx + sy * ty) > kSquareCosine * sLength * tLength) return false;  // skewed

    // Unmirrored, the t axis is the s axis turned a quarter clockwise on screen (y down): a positive cross.
    const bool mirrored = sx * ty - sy * tx < 0;
    double angle = std::atan2(sy, sx) * 180.0 / M_PI;
    if (angle < 0) angle += 360;
    SDL_RendererFlip flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    // A mirror is a vertical flip turned by the angle or a horizontal flip turned half a turn more: take
    // the smaller turn, so a sprite flipped along x and not turned is drawn without a turn.
    if (mirrored) {
        const double other = angle >= 180 ? angle - 180 : angle + 180;
        auto turn = [](double a) { return std::min(a, 360 - a); };
        if (turn(other) < turn(angle)) angle = other, flip = SDL_FLIP_HORIZONTAL;
    }
    const double quarter = std::round(angle / 90) * 90;
    if (std::fabs(angle - quarter) < kQuarterSlackDegrees) angle = quarter;
    if (angle >= 360) angle -= 360;

    // The source rectangle's centre in the frame: SDL turns the picture about the destination's centre.
    const double cs = (x0 + sw / 2.0) - texel[0].x, ct = (y0 + sh / 2.0) - texel[0].y;
    double cx = frame[0].x + sx * cs + tx * ct, cy = frame[0].y + sy * cs + ty * ct;
    if (softwareTurn && std::fmod(angle, 90) != 0) {
        // SDL's software renderer turns the scaled picture about pixel corners where it means pixel
        // centres: the result lands half a pixel off along both of the picture's turned axes.
        const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
        cx -= 0.5 * (c - s);
        cy -= 0.5 * (s + c);
    }
    // SDL's software renderer truncates the destination to whole pixels; picking them here keeps them
    // nearest, a half going up and left as geometry's fill rule takes a pixel centred on an edge.
    const double w = std::round(sLength * sw), h = std::round(tLength * sh);
    if (w < 1 || h < 1) return false;

    out->source = SDL_Rect{x0, y0, sw, sh};
    out->destination =
        SDL_FRect{float(std::ceil(cx - w / 2 - 0.5)), float(std::ceil(cy - h / 2 - 0.5)), float(w), float(h)};
    out->angle = angle;
    out->flip = flip;
    return true;
}

}  // namespace engine
