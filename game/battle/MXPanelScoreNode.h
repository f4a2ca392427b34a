// MXPanelScoreNode: the battle panel's counter of enemies the wave has still to send: a board with a
// number drawn from the score glyph sheet. A value of -1 shows nothing.
#pragma once

#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Sprite.h"

class MXPanelScoreNode : public engine::Sprite {
  public:
    static engine::Ptr<MXPanelScoreNode> create();
    bool init() override;

    void setScore(int score);
    int getScore() const { return score; }
    engine::LabelAtlas* getLabel() const { return label.get(); }

  private:
    void centreLabel();

    engine::Ptr<engine::LabelAtlas> label;
    int score = 0;
};
