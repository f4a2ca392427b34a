// ClippingNode: shows its children only inside (or, inverted, only outside) its stencil.
//
// The stencil is a node of its own, not a child: it is positioned in the clipping node's space, is never
// drawn, and enters and exits with the clipping node (so actions on it run). The renderer clips by
// stencilWorldRect(), the stencil's bounding rectangle in world space (the game's stencils are bars).
// The alpha threshold (0..1, default 1) is kept for a renderer that tests stencil pixels.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static Ptr<ClippingNode> create();
    static Ptr<ClippingNode> create(Ptr<Node> stencil);
    bool init() override { return true; }
    bool init(Ptr<Node> stencil);

    void setStencil(Ptr<Node> stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // The smallest upright world rectangle around the stencil's content box; empty without a stencil.
    Rect stencilWorldRect() const;
    // True when a world point is shown: inside the stencil rect, or outside it when inverted.
    bool isWorldPointShown(const Vec2& worldPoint) const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

  private:
    Ptr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace engine
