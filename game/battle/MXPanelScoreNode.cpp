/*
 * Shows a number over a board sprite and recentres it after each text change, because the text's
 * width varies with its digits.
 */
#include "battle/MXPanelScoreNode.h"

#include <cstdio>

engine::Ptr<MXPanelScoreNode> MXPanelScoreNode::create() {
    return engine::makeRef<MXPanelScoreNode>();
}

bool MXPanelScoreNode::init() {
    if (!initWithSpriteFrameName("battle_bar_bg05.png")) return false;
    label = engine::LabelAtlas::create("0", "battle_bar_font01.png", 50, 75, '0');
    if (label) {
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(label);
        centreLabel();
    }
    return true;
}

void MXPanelScoreNode::setScore(int value) {
    score = value;
    if (!label) return;
    char text[16] = "";
    // Sixteen bytes hold even -2147483648 with its terminator, so no int is cut short.
    if (value != -1) std::snprintf(text, sizeof text, "%d", value);
    label->setString(text);
    centreLabel();
}

void MXPanelScoreNode::centreLabel() {
    const engine::Size size = getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
}
