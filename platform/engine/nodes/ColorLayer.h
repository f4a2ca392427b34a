// ColorLayer: a layer that fills its content box with one colour and opacity.
// GradientLayer: a layer filled with a linear gradient from a start colour/opacity to an end colour/opacity
// along a direction vector (default (0, -1): start at the top, end at the bottom).
//
// The content size is the visible size unless given. Both take input like any Layer (off by default).
#pragma once

#include "engine/scene/Layer.h"

namespace engine {

class ColorLayer : public Layer {
  public:
    static Ptr<ColorLayer> create();
    static Ptr<ColorLayer> create(const Color4B& color);
    static Ptr<ColorLayer> create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    Color4B getColor4B() const;
    void changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
    void changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
    void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }
};

class GradientLayer : public ColorLayer {
  public:
    static Ptr<GradientLayer> create(const Color4B& start, const Color4B& end);
    static Ptr<GradientLayer> create(const Color4B& start, const Color4B& end, const Vec2& vector);
    using ColorLayer::init;
    bool init(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return getColor(); }
    void setEndColor(const Color3B& color) { endColor_ = color; }
    const Color3B& getEndColor() const { return endColor_; }
    void setStartOpacity(uint8_t opacity) { startOpacity_ = opacity; }
    uint8_t getStartOpacity() const { return startOpacity_; }
    void setEndOpacity(uint8_t opacity) { endOpacity_ = opacity; }
    uint8_t getEndOpacity() const { return endOpacity_; }
    void setVector(const Vec2& vector) { vector_ = vector; }
    const Vec2& getVector() const { return vector_; }
    // When on (the default), a diagonal vector still reaches the full end colour at the far corner.
    void setCompressedInterpolation(bool compressed) { compressed_ = compressed; }
    bool isCompressedInterpolation() const { return compressed_; }

    // The colours at the four corners of the content box (bottom-left, bottom-right, top-left, top-right),
    // with the layer's displayed opacity applied: what the renderer draws.
    void cornerColors(Color4B out[4]) const;

  private:
    Color3B endColor_;
    uint8_t startOpacity_ = 255;
    uint8_t endOpacity_ = 255;
    Vec2 vector_{0, -1};
    bool compressed_ = true;
};

}  // namespace engine
