// NineSliceSprite: a picture stretched to any size with its corners kept: the picture is cut into a 3 x 3
// grid by its cap insets (the centre cell, in the picture's points, from its top-left corner); corners keep
// their size, edges stretch along one axis, the centre along both.
//
// An empty cap-inset rectangle means the middle third of each side. When the wanted size is smaller than
// the corners, the corners shrink in proportion. pieces() lists what the renderer draws.
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine {

class NineSliceSprite : public Node {
  public:
    struct Piece {
        Rect sourceInPixels;  // upright picture pixels, top-left origin, relative to the frame's picture
        Rect destination;     // node space, points, bottom-left origin
    };

    // Null when the frame cannot be had; names are sprite frames first, then image files.
    static Ptr<NineSliceSprite> create(const std::string& name, const Rect& capInsets = Rect());
    static Ptr<NineSliceSprite> createWithSpriteFrame(Ptr<SpriteFrame> frame, const Rect& capInsets = Rect());
    NineSliceSprite();
    using Node::init;
    bool init(Ptr<SpriteFrame> frame, const Rect& capInsets);

    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    const Rect& getCapInsets() const { return capInsets_; }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }
    // The stretched size (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    Size getOriginalSize() const;

    // The nine pieces (fewer when some are empty), computed from the current size and insets.
    std::vector<Piece> pieces() const;

  private:
    Ptr<SpriteFrame> frame_;
    Rect capInsets_;
};

}  // namespace engine
