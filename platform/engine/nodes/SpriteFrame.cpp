/*
 * Stores a picture's place in its texture in pixels and converts to points on request, dividing by
 * the texture's content scale. init checks and fills the fields, and look() gathers the converted
 * values once for callers that show the same frame repeatedly.
 */
#include "engine/nodes/SpriteFrame.h"

namespace engine {

Ptr<SpriteFrame> SpriteFrame::create(Ptr<Texture> texture, const Rect& rectInPixels) {
    return create(std::move(texture), rectInPixels, false, Vec2(), rectInPixels.size);
}

Ptr<SpriteFrame> SpriteFrame::create(Ptr<Texture> texture, const Rect& rectInPixels, bool rotated,
                                     const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    return makeRef<SpriteFrame>(std::move(texture), rectInPixels, rotated, offsetInPixels,
                                originalSizeInPixels);
}

// Both sides of the original size must be positive, or the picture's own size replaces the pair:
// (0, 40) with a 30 x 50 picture gives 30 x 50.
bool SpriteFrame::init(Ptr<Texture> texture, const Rect& rectInPixels, bool rotated,
                       const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) return false;
    // Only negative sides are refused; an empty picture is accepted.
    if (rectInPixels.size.width < 0 || rectInPixels.size.height < 0) return false;
    texture_ = std::move(texture);
    rectInPixels_ = rectInPixels;
    rotated_ = rotated;
    offsetInPixels_ = offsetInPixels;
    // An atlas without a source size means the picture was not trimmed.
    originalSizeInPixels_ = (originalSizeInPixels.width > 0 && originalSizeInPixels.height > 0)
                                ? originalSizeInPixels
                                : rectInPixels.size;
    return true;
}

Rect SpriteFrame::rect() const {
    float s = scale();
    // At scale 2 the pixels (200, 100, 64, 32) become the points (100, 50, 32, 16).
    return Rect(rectInPixels_.origin / s, rectInPixels_.size / s);
}

SpriteFrameLook SpriteFrame::look() const {
    SpriteFrameLook look;
    look.frame = this;
    look.texture = texture_.get();
    look.rect = rect();
    look.rotated = rotated_;
    look.offset = offset();
    look.originalSize = originalSize();
    return look;
}

Vec2 SpriteFrame::offset() const {
    return offsetInPixels_ / scale();
}

Size SpriteFrame::originalSize() const {
    return originalSizeInPixels_ / scale();
}

Rect SpriteFrame::textureRegionInPixels() const {
    if (!rotated_) return rectInPixels_;
    // An upright size of 30 x 50 at (10, 20) occupies (10, 20, 50, 30) when stored turned.
    return Rect(rectInPixels_.origin, Size(rectInPixels_.size.height, rectInPixels_.size.width));
}

}  // namespace engine
