// Plain value types of the 2D engine: points, sizes, rectangles, colours and affine transforms.
// Positions are in design points with the origin at the bottom left, y up.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// Division by s is unchecked here and in Size: the caller keeps s non-zero, or the components
// become infinite or NaN.
struct Vec2 {
    float x = 0, y = 0;
    Vec2() = default;
    Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact float comparison without a tolerance: values reached by different arithmetic may
    // differ in the last bit and count as unequal.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

// Stores the minimum corner and the size; the maximum edges are computed on each call. Sizes are
// expected to be non-negative: with a negative width maxX() lies below minX() and containsPoint()
// is false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width * 0.5f; }
    float midY() const { return origin.y + size.height * 0.5f; }
    // Inclusive of the edges.
    bool containsPoint(const Vec2& p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Looks for a gap on either axis and negates the result. The comparisons are strict, so
    // touching edges count: (0, 0, 10, 10) and (10, 0, 5, 5) intersect, because 10 < 10 is false.
    bool intersectsRect(const Rect& r) const {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static Color3B white() { return {255, 255, 255}; }
    static Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

// Float channels that default to opaque white; values are stored as given, without clamping.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    Color4F() = default;
    Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    // The defaults are the identity, which is why identity() can return {}. With a = d = 2 and tx
    // = 5, the point (3, 4) maps to (11, 8).
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around a rectangle of the given size at the origin, once transformed.
    Rect applyToBox(const Size& size) const {
        // All four corners are needed, since a rotation can make any of them the extreme one. A
        // quarter turn (a = 0, b = 1, c = -1, d = 0) takes a 4 by 2 size to the box (-2, 0, 2, 4).
        const Vec2 corners[4] = {apply(Vec2(0, 0)), apply(Vec2(size.width, 0)), apply(Vec2(0, size.height)),
                                 apply(Vec2(size.width, size.height))};
        // Starts from a real corner, not from zero, so that a box moved away from the origin does
        // not stretch back to it.
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const Vec2& p : corners) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    // The transform that applies this first, then t2: node.concat(parentToWorld) is node-to-world.
    AffineTransform concat(const AffineTransform& t2) const {
        // Order matters. Doubling and then moving by 5 takes x = 3 to 11; moving first gives tx =
        // 5 * 2 = 10 and takes it to 16, because this transform's translation also passes through
        // t2's a to d.
        AffineTransform r;
        r.a = a * t2.a + b * t2.c;
        r.b = a * t2.b + b * t2.d;
        r.c = c * t2.a + d * t2.c;
        r.d = c * t2.b + d * t2.d;
        r.tx = tx * t2.a + ty * t2.c + t2.tx;
        r.ty = tx * t2.b + ty * t2.d + t2.ty;
        return r;
    }
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane, such as a zero scale, has no inverse; the identity
        // then leaves points unchanged and avoids dividing by zero. Only an exact zero is caught,
        // so a tiny determinant yields very large coefficients.
        if (det == 0) return identity();
        float id = 1.0f / det;
        AffineTransform r;
        r.a = d * id;
        r.b = -b * id;
        r.c = -c * id;
        r.d = a * id;
        // The translation is undone through the inverted a to d. With a = d = 2 and tx = 10, id is
        // 0.25, r.a is 0.5 and r.tx is -5, so 16 maps back to 3.
        r.tx = (c * ty - d * tx) * id;
        r.ty = (b * tx - a * ty) * id;
        return r;
    }
};

}  // namespace engine
