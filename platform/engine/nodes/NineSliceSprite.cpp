/*
 * Cuts a frame's picture into a 3 x 3 grid and works out which of its pixels go to which rectangle
 * of the node. Both factories end in init, which stores the frame and insets and starts the node
 * at the picture's own size. No grid is stored: pieces() derives it from the current size and
 * insets on each call, so changing either needs no update step. It reads the frame without a
 * check, so init must have succeeded first.
 */
#include "engine/nodes/NineSliceSprite.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"

namespace engine {

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Ptr<NineSliceSprite> NineSliceSprite::create(const std::string& name, const Rect& capInsets) {
    Ptr<SpriteFrame> frame = SpriteFrameCache::shared().findSpriteFrame(name);
    if (!frame) {
        Ptr<Texture> texture = TextureCache::shared().addImage(name);
        if (!texture) return nullptr;  // the cache logged the name
        // Frames are made from pixel rectangles, hence the pixel size here; rect() later divides
        // by the content scale.
        frame = SpriteFrame::create(texture, Rect(Vec2(), texture->contentSizeInPixels()));
        if (frame) frame->setName(name);
    }
    return createWithSpriteFrame(frame, capInsets);
}

Ptr<NineSliceSprite> NineSliceSprite::createWithSpriteFrame(Ptr<SpriteFrame> frame, const Rect& capInsets) {
    return makeRef<NineSliceSprite>(std::move(frame), capInsets);
}

bool NineSliceSprite::init(Ptr<SpriteFrame> frame, const Rect& capInsets) {
    if (!frame) return false;
    frame_ = std::move(frame);
    capInsets_ = capInsets;
    setContentSize(frame_->rect().size);
    return true;
}

Size NineSliceSprite::getOriginalSize() const {
    return frame_->rect().size;
}

std::vector<NineSliceSprite::Piece> NineSliceSprite::pieces() const {
    std::vector<Piece> out;
    Size picture = frame_->rect().size;  // points, the trimmed picture as stored
    float scale = frame_->texture() ? frame_->texture()->contentScale() : 1.0f;
    Rect centre = capInsets_;
    // One empty side is enough to replace the whole rectangle: a 90 x 60 picture then gets the
    // centre (30, 20, 30, 20).
    if (centre.size.width <= 0 || centre.size.height <= 0) {
        centre = Rect(picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3);
    }
    // Clamp the centre cell into the picture.
    float cx0 = std::max(0.0f, std::min(picture.width, centre.minX()));
    // Starting from cx0 keeps the centre from getting a negative width: insets that begin at 100
    // in a picture 90 wide give cx0 = cx1 = 90.
    float cx1 = std::max(cx0, std::min(picture.width, centre.maxX()));
    float cy0 = std::max(0.0f, std::min(picture.height, centre.minY()));  // from the top
    float cy1 = std::max(cy0, std::min(picture.height, centre.maxY()));
    float srcX[4] = {0, cx0, cx1, picture.width};
    float srcY[4] = {0, cy0, cy1, picture.height};  // top to bottom

    Size size = getContentSize();
    float left = cx0, right = picture.width - cx1, top = cy0, bottom = picture.height - cy1;
    // Corners of 20 + 20 in a width of 30 give 0.75: each becomes 15 wide, the middle column gets
    // no width and is skipped below.
    float fitX = (left + right) > size.width && (left + right) > 0 ? size.width / (left + right) : 1.0f;
    float fitY = (top + bottom) > size.height && (top + bottom) > 0 ? size.height / (top + bottom) : 1.0f;
    float dstX[4] = {0, left * fitX, size.width - right * fitX, size.width};
    float dstTop[4] = {0, top * fitY, size.height - bottom * fitY, size.height};  // distance from the top

    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect source(srcX[col] * scale, srcY[row] * scale, (srcX[col + 1] - srcX[col]) * scale,
                        (srcY[row + 1] - srcY[row]) * scale);
            // Rows count down from the top while node space counts up: with height 100 and a top
            // edge of 20, row 0 starts at y = 80.
            Rect destination(dstX[col], size.height - dstTop[row + 1], dstX[col + 1] - dstX[col],
                             dstTop[row + 1] - dstTop[row]);
            if (source.size.width <= 0 || source.size.height <= 0) continue;
            if (destination.size.width <= 0 || destination.size.height <= 0) continue;
            out.push_back({source, destination});
        }
    }
    return out;
}

}  // namespace engine
