// Sprite: a node that shows a picture: a sprite frame, a rectangle of a texture, or (with no texture) a
// plain colour rectangle of its content size.
//
// Geometry (points): the content size is the frame's original (untrimmed) size, or the texture rect's size.
// The picture itself is a quad of getTextureRect().size whose bottom-left corner sits at
// getOffsetPosition() inside the content box (trimmed atlas frames are smaller than the box). The texture
// rect follows SpriteFrame.h's conventions (pixels: top-left origin; rotated = stored a quarter turn
// clockwise). flipX / flipY mirror the picture inside the content box. The tint is the node colour, the
// alpha its displayed opacity. Anchor (0.5, 0.5) by default.
//
// The sprite remembers the name of the frame it shows (getDisplayFrameName): the script driver's dump and
// tap-frame look sprites up by it. It is the cache name of the frame, or the name it was set by. A frame
// shown by itself (setSpriteFrame(frame), an animation) is held and its name read when asked, so a frame
// change copies no name (frames get their cache name once, when made or first cached).
//
// A frame name that no atlas has logs one line (the frame cache's) and leaves the sprite without a picture
// (createWithSpriteFrameName still returns a sprite, of size 0), so a missing picture never brings a screen
// down. A missing or undecodable image file gives null, as its callers check.
//
// programKey names the shader program the renderer draws the sprite with ("" = the default; e.g.
// "grayscale", "outline").
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
  public:
    // An empty sprite: no texture, size 0 (setTextureRect gives it an untextured size).
    static Ptr<Sprite> create();
    static Ptr<Sprite> create(const std::string& imageFile);
    static Ptr<Sprite> create(const std::string& imageFile, const Rect& rectInPoints);
    static Ptr<Sprite> createWithTexture(Ptr<Texture> texture);
    static Ptr<Sprite> createWithTexture(Ptr<Texture> texture, const Rect& rectInPoints,
                                         bool rotated = false);
    static Ptr<Sprite> createWithSpriteFrame(Ptr<SpriteFrame> frame);
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    // A sprite frame of that name when the frame cache has one, otherwise an image file of that name.
    static Ptr<Sprite> createWithName(const std::string& name);
    // An untextured rectangle of the given size and colour.
    static Ptr<Sprite> createColorRect(const Size& size, const Color3B& color = Color3B::white());

    Sprite();
    bool init() override;
    bool initWithTexture(Ptr<Texture> texture, const Rect& rectInPoints, bool rotated);
    bool initWithFile(const std::string& imageFile);
    bool initWithFile(const std::string& imageFile, const Rect& rectInPoints);
    bool initWithSpriteFrame(Ptr<SpriteFrame> frame);
    bool initWithSpriteFrameName(const std::string& frameName);

    // ---- the picture ----
    virtual void setSpriteFrame(Ptr<SpriteFrame> frame);
    // Sprite::setSpriteFrame(frame) from the frame's look (SpriteFrame::look, taken once by the caller):
    // the same state, without the look's divisions and the reference counts. Not virtual: for players
    // that know their target takes frame looks (takesFrameLooks: Animate), or that call the override
    // themselves.
    void showFrameLook(const SpriteFrameLook& look);
    // True when showing a frame by showFrameLook leaves this sprite as setSpriteFrame would: a plain Sprite,
    // or an object of exactly the subclass that said so (showsFrameLooks). A class derived from that one
    // again is told false until it says so itself.
    bool takesFrameLooks() const {
        const std::type_info* type = &typeid(*this);
        return type == &typeid(Sprite) || type == frameLooksType_;
    }
    // Logs and keeps the current picture when no atlas has the name.
    void setSpriteFrame(const std::string& frameName);
    void setDisplayFrame(Ptr<SpriteFrame> frame) { setSpriteFrame(std::move(frame)); }
    // A frame describing what the sprite shows now (null without a texture).
    Ptr<SpriteFrame> getSpriteFrame() const;
    Ptr<SpriteFrame> displayFrame() const { return getSpriteFrame(); }
    const std::string& getDisplayFrameName() const { return namedFrame_ ? namedFrame_->name() : frameName_; }
    // True when the sprite shows that frame's texture region.
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setTexture(Ptr<Texture> texture);
    Texture* getTexture() const { return texture_.get(); }
    // Sets the shown region (points) and makes the content size its size; forgets the frame name.
    void setTextureRect(const Rect& rectInPoints);
    void setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    // The shown region in texture pixels (the points rect times the texture's content scale).
    Rect getTextureRectInPixels() const;
    bool isTextureRectRotated() const { return rotated_; }
    // Bottom-left corner of the picture inside the content box, in points.
    const Vec2& getOffsetPosition() const { return offsetPosition_; }

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setContentSize(const Size& size) override;
    // Keeps *mirror equal to the content size from now on: written at once and at every change of it
    // (setContentSize, so every frame or texture rect shown, through an override that calls this class's),
    // until called again (null ends it). For an owner that reads its picture's size often (a hit test over
    // many enemies) without reading the sprite. The mirror must stay valid while it is set: its owner sets
    // null before it goes.
    void mirrorContentSize(Size* mirror);

    void setProgramKey(const std::string& key) { programKey_ = key; }
    const std::string& getProgramKey() const { return programKey_; }

  protected:
    // Called by a subclass (showsFrameLooks(this), in its constructor or init) to let players show its frames
    // from their looks (takesFrameLooks), so that an Animate on it steps on the action manager's sealed path,
    // where nothing may run game code. Such a frame change does Sprite's own setSpriteFrame work and calls
    // setContentSize; so the subclass must override neither setSpriteFrame(Ptr<SpriteFrame>) (it would be
    // bypassed) nor setContentSize (it would run inside the sealed step): checked when it compiles (an
    // override of either fails the build). It holds for the exact class Self.
    template <class Self>
    void showsFrameLooks(const Self*) {
        static_assert(std::is_base_of_v<Sprite, Self>, "Self must be a Sprite");
        static_assert(std::is_same_v<decltype(classDeclaringSetSpriteFrame(&Self::setSpriteFrame)), Sprite*>,
                      "a subclass that overrides setSpriteFrame cannot take frame looks");
        static_assert(std::is_same_v<decltype(classDeclaringSetContentSize(&Self::setContentSize)), Sprite*>,
                      "a subclass that overrides setContentSize cannot take frame looks");
        frameLooksType_ = &typeid(Self);
    }

  private:
    // The sprite's name becomes that one (no frame held for it).
    void nameFrom(const std::string& name);
    // The classes whose setSpriteFrame(Ptr<SpriteFrame>) and setContentSize a name finds (showsFrameLooks'
    // checks); never defined.
    template <class C>
    static C* classDeclaringSetSpriteFrame(void (C::*)(Ptr<SpriteFrame>));
    template <class C>
    static C* classDeclaringSetContentSize(void (C::*)(const Size&));

    const std::type_info* frameLooksType_ = nullptr;  // the subclass that takes frame looks (showsFrameLooks)
    Ptr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 frameOffset_;  // the frame's offset (points)
    Vec2 offsetPosition_;
    Size untrimmedSize_;
    Ptr<SpriteFrame> namedFrame_;  // the frame shown, when its name is the sprite's; else frameName_
    std::string frameName_;
    bool flipX_ = false;
    bool flipY_ = false;
    std::string programKey_;
    Size* sizeMirror_ = nullptr;
};

}  // namespace engine
