/*
 * Keeps the state of a node that shows a texture region: texture, rectangle, rotation, trim offset
 * and frame name. Frames arrive through setSpriteFrame, which takes the frame's look and hands it
 * to showFrameLook; plain rectangles go straight to setTextureRect. Both paths meet in the
 * three-argument setTextureRect, which sets the content size and places the picture inside it. The
 * name is kept apart, either as a held frame or as a string, so code that changes the picture must
 * also settle the name.
 */
#include "engine/nodes/Sprite.h"

#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Sprite::init() {
    return true;
}

Ptr<Sprite> Sprite::create() {
    return makeRef<Sprite>();
}

Ptr<Sprite> Sprite::create(const std::string& imageFile) {
    Ptr<Sprite> sprite(new Sprite());
    return sprite->initWithFile(imageFile) ? sprite : nullptr;
}

Ptr<Sprite> Sprite::create(const std::string& imageFile, const Rect& rectInPoints) {
    Ptr<Sprite> sprite(new Sprite());
    return sprite->initWithFile(imageFile, rectInPoints) ? sprite : nullptr;
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture> texture) {
    if (!texture) return nullptr;
    Size size = texture->contentSize();
    return createWithTexture(texture, Rect(0, 0, size.width, size.height), false);
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture> texture, const Rect& rectInPoints, bool rotated) {
    Ptr<Sprite> sprite(new Sprite());
    return sprite->initWithTexture(std::move(texture), rectInPoints, rotated) ? sprite : nullptr;
}

Ptr<Sprite> Sprite::createWithSpriteFrame(Ptr<SpriteFrame> frame) {
    Ptr<Sprite> sprite(new Sprite());
    return sprite->initWithSpriteFrame(std::move(frame)) ? sprite : nullptr;
}

Ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Ptr<Sprite> sprite(new Sprite());
    return sprite->initWithSpriteFrameName(frameName) ? sprite : nullptr;
}

Ptr<Sprite> Sprite::createWithName(const std::string& name) {
    // Uses the lookup that does not log, since a name without a frame is an ordinary case here and
    // is tried as an image file next.
    if (Ptr<SpriteFrame> frame = SpriteFrameCache::shared().findSpriteFrame(name))
        return createWithSpriteFrame(frame);
    return create(name);
}

Ptr<Sprite> Sprite::createColorRect(const Size& size, const Color3B& color) {
    Ptr<Sprite> sprite = create();
    sprite->setTextureRect(Rect(Vec2(), size));
    sprite->setColor(color);
    return sprite;
}

bool Sprite::initWithTexture(Ptr<Texture> texture, const Rect& rectInPoints, bool rotated) {
    if (!texture) return false;
    texture_ = std::move(texture);
    setTextureRect(rectInPoints, rotated, rectInPoints.size);
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile) {
    Ptr<Texture> texture = TextureCache::shared().addImage(imageFile);
    if (!texture) return false;
    Size size = texture->contentSize();
    return initWithTexture(texture, Rect(0, 0, size.width, size.height), false);
}

bool Sprite::initWithFile(const std::string& imageFile, const Rect& rectInPoints) {
    Ptr<Texture> texture = TextureCache::shared().addImage(imageFile);
    return texture && initWithTexture(texture, rectInPoints, false);
}

bool Sprite::initWithSpriteFrame(Ptr<SpriteFrame> frame) {
    if (!frame) return false;
    // This goes through the virtual setter, so a subclass's override also sees the first frame.
    setSpriteFrame(std::move(frame));
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    // A missing frame leaves an empty sprite (the cache logged the name).
    if (Ptr<SpriteFrame> frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName)) {
        setSpriteFrame(frame);
        // Has to follow setSpriteFrame, which may hold the frame and so report the frame's own
        // name. For an atlas alias that is the main name, not the one asked for.
        nameFrom(frameName);
    }
    return true;
}

void Sprite::setSpriteFrame(Ptr<SpriteFrame> frame) {
    if (!frame) return;
    showFrameLook(frame->look());
}

void Sprite::showFrameLook(const SpriteFrameLook& look) {
    // Frames of one atlas share a texture, so comparing first spares the reference count on most
    // changes within an animation.
    if (texture_.get() != look.texture) texture_ = Ptr<Texture>(look.texture);
    // The offset must be in place before setTextureRect, which uses it to compute offsetPosition_.
    frameOffset_ = look.offset;
    setTextureRect(look.rect, look.rotated, look.originalSize);
    // Held, not copied: an unnamed frame (made by hand) may get a name later, which the sprite did not show.
    if (look.frame->name().empty()) {
        // Clears the held frame as well as the string, or the previous frame's name would still be
        // reported.
        nameFrom(std::string());
    } else if (namedFrame_.get() != look.frame) {
        // Holding the frame needs a non-const pointer. While it is held, getDisplayFrameName
        // ignores whatever frameName_ still contains.
        namedFrame_ = Ptr<SpriteFrame>(const_cast<SpriteFrame*>(look.frame));
    }
}

void Sprite::nameFrom(const std::string& name) {
    namedFrame_.reset();
    frameName_ = name;
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    Ptr<SpriteFrame> frame = SpriteFrameCache::shared().getSpriteFrameByName(frameName);
    if (!frame) return;
    setSpriteFrame(frame);
    nameFrom(frameName);
}

Ptr<SpriteFrame> Sprite::getSpriteFrame() const {
    if (!texture_) return nullptr;
    float s = texture_->contentScale();
    // Builds a new frame on each call, not the cached object. Frames store pixels, so the values
    // in points are multiplied back: at scale 2, an offset of 3 becomes 6.
    Ptr<SpriteFrame> frame = SpriteFrame::create(texture_, getTextureRectInPixels(), rotated_,
                                                 frameOffset_ * s, untrimmedSize_ * s);
    if (frame) frame->setName(getDisplayFrameName());
    return frame;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    if (!frame || !texture_) return false;
    Rect r = frame->rect();
    // Name, offset and original size do not count, so two frames that differ only in trimming both
    // match.
    return frame->texture() == texture_.get() && r == rect_ && frame->isRotated() == rotated_;
}

void Sprite::setTexture(Ptr<Texture> texture) {
    // The rectangle and content size stay as they were; only the picture source and the name
    // change.
    texture_ = std::move(texture);
    nameFrom(std::string());
}

void Sprite::setTextureRect(const Rect& rectInPoints) {
    // Zeroed before the call below, so that the picture fills its box and offsetPosition_ comes
    // out as (0, 0).
    frameOffset_ = Vec2();
    setTextureRect(rectInPoints, false, rectInPoints.size);
    nameFrom(std::string());
}

// With a box of 100 x 80, a picture of 60 x 40 and an offset of (5, -10), the picture's corner
// lands at (20 + 5, 20 - 10) = (25, 10).
void Sprite::setTextureRect(const Rect& rectInPoints, bool rotated, const Size& untrimmedSize) {
    rect_ = rectInPoints;
    rotated_ = rotated;
    untrimmedSize_ = untrimmedSize;
    // This call is virtual and runs before offsetPosition_ is updated, so an override that reads
    // the position still sees the previous one.
    setContentSize(untrimmedSize);
    // The trimmed picture is centred in the untrimmed box, then moved by the frame's offset.
    offsetPosition_ = Vec2((untrimmedSize.width - rect_.size.width) * 0.5f + frameOffset_.x,
                           (untrimmedSize.height - rect_.size.height) * 0.5f + frameOffset_.y);
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (sizeMirror_) *sizeMirror_ = size;
}

void Sprite::mirrorContentSize(Size* mirror) {
    sizeMirror_ = mirror;
    // Written at once, so the owner need not wait for the next size change to read a valid value.
    if (mirror) *mirror = getContentSize();
}

Rect Sprite::getTextureRectInPixels() const {
    float s = texture_ ? texture_->contentScale() : 1.0f;
    return Rect(rect_.origin * s, rect_.size * s);
}

}  // namespace engine
