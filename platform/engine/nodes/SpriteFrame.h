// SpriteFrame: one picture inside a texture, as atlases describe it.
//
// Conventions (the renderer honours them):
// - rectInPixels() is in texture pixels with the origin at the texture's top-left corner, y down. Its size
//   is always the picture's upright size (as the sprite shows it).
// - A rotated frame is stored turned 90 degrees clockwise: it occupies the texture region
//   (x, y, height, width), and the picture's top edge runs down the region's right side. The renderer
//   undoes the turn by mapping the picture's top-left corner to the region's top-right corner.
// - offset is the trimmed picture's centre minus the original (untrimmed) picture's centre, x right, y up,
//   and originalSize is the untrimmed size: a sprite's content size is the original size and the picture
//   is drawn at the offset inside it.
// - Points = pixels / the texture's content scale.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Texture.h"

namespace engine {

class SpriteFrame;

// What a sprite takes from a frame to show it (Sprite::setSpriteFrame), in points: SpriteFrame::look.
// Players that show the same frames again and again (Animate) keep it, so that a frame change neither
// divides by the texture's scale nor touches reference counts.
struct SpriteFrameLook {
    const SpriteFrame* frame = nullptr;
    Texture* texture = nullptr;  // held by the frame
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

class SpriteFrame : public Ref {
  public:
    // A frame covering rectInPixels of the texture, untrimmed and upright.
    static Ptr<SpriteFrame> create(Ptr<Texture> texture, const Rect& rectInPixels);
    static Ptr<SpriteFrame> create(Ptr<Texture> texture, const Rect& rectInPixels, bool rotated,
                                   const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    SpriteFrame() = default;
    bool init(Ptr<Texture> texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
              const Size& originalSizeInPixels);

    Texture* texture() const { return texture_.get(); }
    const Rect& rectInPixels() const { return rectInPixels_; }
    bool isRotated() const { return rotated_; }
    const Vec2& offsetInPixels() const { return offsetInPixels_; }
    const Size& originalSizeInPixels() const { return originalSizeInPixels_; }

    Rect rect() const;
    Vec2 offset() const;
    Size originalSize() const;
    // rect(), isRotated(), offset() and originalSize() together, with the texture (valid while the frame is).
    SpriteFrameLook look() const;
    // The texture region the picture occupies, in pixels (width and height swapped when rotated).
    Rect textureRegionInPixels() const;

    // The name the frame cache knows this frame by ("" for frames made by hand). A sprite showing the frame
    // reads its name from here (Sprite::getDisplayFrameName).
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

  private:
    float scale() const { return texture_ ? texture_->contentScale() : 1.0f; }

    Ptr<Texture> texture_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offsetInPixels_;
    Size originalSizeInPixels_;
    std::string name_;
};

}  // namespace engine
