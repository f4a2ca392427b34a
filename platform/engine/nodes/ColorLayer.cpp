/*
 * Sets up layers filled with one colour or a gradient, and works out the gradient's four corner
 * colours for drawing. The shorter init overloads of ColorLayer lead to the one with a size, which
 * splits the colour into the node's colour and opacity. A gradient keeps its start colour in the
 * node's colour and the rest in its own fields.
 */
#include "engine/nodes/ColorLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Director.h"

namespace engine {

Ptr<ColorLayer> ColorLayer::create() {
    return makeRef<ColorLayer>();
}

Ptr<ColorLayer> ColorLayer::create(const Color4B& color) {
    return makeRef<ColorLayer>(color);
}

Ptr<ColorLayer> ColorLayer::create(const Color4B& color, float width, float height) {
    return makeRef<ColorLayer>(color, width, height);
}

bool ColorLayer::init() {
    return init(Color4B(0, 0, 0, 0));
}

bool ColorLayer::init(const Color4B& color) {
    // Read once: the layer does not follow a later change of the visible size.
    Size visible = Director::shared().getVisibleSize();
    return init(color, visible.width, visible.height);
}

bool ColorLayer::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

Color4B ColorLayer::getColor4B() const {
    const Color3B& c = getColor();
    return Color4B(c.r, c.g, c.b, getOpacity());
}

Ptr<GradientLayer> GradientLayer::create(const Color4B& start, const Color4B& end) {
    return makeRef<GradientLayer>(start, end, Vec2(0, -1));
}

Ptr<GradientLayer> GradientLayer::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return makeRef<GradientLayer>(start, end, vector);
}

bool GradientLayer::init(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The layer's own opacity starts at 255 and the start alpha goes to startOpacity_.
    // cornerColors multiplies both ends by the layer's opacity, so an alpha set here would fade
    // the end colour as well.
    if (!ColorLayer::init(Color4B(start.r, start.g, start.b, 255))) return false;
    endColor_ = Color3B(end.r, end.g, end.b);
    startOpacity_ = start.a;
    endOpacity_ = end.a;
    vector_ = vector;
    return true;
}

void GradientLayer::cornerColors(Color4B out[4]) const {
    // Each corner of the box (as the square -1..1) is projected on the direction: -1 is all start colour,
    // 1 all end colour. Compressed, the projection is rescaled so the far corners reach -1 and 1 exactly.
    float length = vector_.length();
    // A zero vector has no direction and would divide by zero, so it counts as straight down.
    Vec2 u = length > 0 ? vector_ / length : Vec2(0, -1);
    // For the vector (3, 4), u is (0.6, 0.8) and reach is 1.4. The bottom-right corner then
    // projects to -0.2 / 1.4, about -0.14, so t is about 0.43; uncompressed, t is 0.4.
    float reach = compressed_ ? std::fabs(u.x) + std::fabs(u.y) : 1.0f;
    const Vec2 corners[4] = {Vec2(-1, -1), Vec2(1, -1), Vec2(-1, 1), Vec2(1, 1)};
    float opacity = getDisplayedOpacity() / 255.0f;
    Color3B s = getDisplayedColor();
    for (int i = 0; i < 4; ++i) {
        float along = (corners[i].x * u.x + corners[i].y * u.y) / reach;
        // Uncompressed, the top-right corner of that example projects to 1.4, so t would be 1.2;
        // the clamp keeps the mix between the two colours and within a byte.
        float t = std::max(0.0f, std::min(1.0f, (along + 1) * 0.5f));
        auto mix = [t](float a, float b) { return uint8_t(std::lround(a + (b - a) * t)); };
        // With opacities 255 and 0, t = 0.5 and a displayed opacity of 128, the alpha is 127.5 x
        // 128 / 255 = 64.
        out[i] = Color4B(mix(s.r, endColor_.r), mix(s.g, endColor_.g), mix(s.b, endColor_.b),
                         uint8_t(std::lround((startOpacity_ + (endOpacity_ - startOpacity_) * t) * opacity)));
    }
}

}  // namespace engine
