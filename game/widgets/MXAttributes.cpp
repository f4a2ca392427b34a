/*
 * Builds four badges, each a board picture with an icon and figures or a bar for level and health,
 * a record, skill power or experience. init lays out the board once and leaves it fully
 * transparent, so the owner has to fade the badge in; the setters then replace texts or move the
 * bar. Fitted texts start from their full font size each time, so they shrink to stay on the board
 * and grow back for shorter values.
 */
#include "widgets/MXAttributes.h"

#include <algorithm>

#include "app/Common.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "state/MXCharacter.h"
#include "state/MXGameConfig.h"
#include "state/MXSkill.h"
#include "widgets/MXLabelFit.h"
#include "widgets/MXTextFormat.h"

namespace {

constexpr int kVietnamese = 4;
constexpr int kMaxLevel = 10;
// 100 of 255, about 39 percent, for the icon and texts of a dimmed badge; the board itself is not
// dimmed.
constexpr uint8_t kDimmedOpacity = 100;
// Space kept between a text and its board's edge.
constexpr float kEdge = 10;

// Puts text in label at size and lowers the size as far as the width allows.
void setFitted(engine::Label* label, const std::string& text, float size, float maxWidth) {
    // The size is restored before fitting, because the last text may have lowered it: after "10
    // MAX" a plain "9" is drawn at full size again.
    label->setFontSize(size);
    label->setString(text);
    fitLabelToWidth(label, maxWidth);
}

bool isVietnamese() {
    return MXGameConfig::getCurrentLanguage() == kVietnamese;
}

// The shared atlases' frames must be in the cache before a board is made; their batch nodes are not wanted
// under every badge.
void loadFrames() {
    engine::Ptr<engine::Node> loader = engine::Node::create();
    Common::loadInGame(loader);
}

bool initBoard(engine::Sprite* badge, const char* board) {
    loadFrames();
    if (!badge->initWithSpriteFrameName(board)) return false;
    // Icons and texts follow the badge's opacity, so one fade of the board brings everything in
    // from 0.
    badge->setCascadeOpacityEnabled(true);
    badge->setOpacity(0);
    return true;
}

engine::Ptr<engine::Sprite> centredIcon(const char* frame, float x, float y) {
    engine::Ptr<engine::Sprite> icon = engine::Sprite::createWithSpriteFrameName(frame);
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    icon->setPosition(x, y);
    return icon;
}

engine::Ptr<engine::Label> leftMiddleLabel(const std::string& text, float size) {
    engine::Ptr<engine::Label> label = engine::Label::create(text, Common::getFontName(), size);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    return label;
}

}  // namespace

// ---- MXLevelAttribute ----

engine::Ptr<MXLevelAttribute> MXLevelAttribute::create(bool dimmed) {
    return engine::makeRef<MXLevelAttribute>(dimmed);
}

bool MXLevelAttribute::init(bool dimmed) {
    if (!initBoard(this, "menu_board01e.png")) return false;
    const engine::Size board = getContentSize();
    engine::Ptr<engine::Sprite> icon =
        centredIcon("menu_level.png", board.width / 2 - 20, board.height * 0.75f);
    addChild(icon);
    const engine::Size iconSize = icon->getContentSize();
    // Language 4 gets smaller type: an icon 40 high gives 20 instead of 32.
    fontSize = iconSize.height * (isVietnamese() ? 0.5f : 0.8f);
    levelLabel = leftMiddleLabel("0", fontSize);
    levelLabel->setPosition(icon->getPositionX() + iconSize.width / 2 + 4, icon->getPositionY());
    addChild(levelLabel);
    hpLabel = engine::Label::create(MXGameConfig::localizedText("hp", "HP"), Common::getFontName(), fontSize);
    hpLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Low enough that its line does not run into the level's.
    hpLabel->setPosition(icon->getPositionX() + 80, board.height * 0.26f);
    addChild(hpLabel);
    if (dimmed) {
        icon->setOpacity(kDimmedOpacity);
        levelLabel->setOpacity(kDimmedOpacity);
        hpLabel->setOpacity(kDimmedOpacity);
    }
    return true;
}

void MXLevelAttribute::setCharacter(const MXCharacter* character) {
    if (!character) return;
    const int level = character->getLevel();
    const float board = getContentSize().width;
    // Level 9 shows as "9"; from 10 on the text comes from a localized pattern, "10 MAX" with the
    // one given here.
    setFitted(levelLabel.get(),
              level < kMaxLevel ? std::to_string(level)
                                : formatNumbers(MXGameConfig::localizedText("level_max", "%d MAX"), {level}),
              fontSize, board - levelLabel->getPositionX() - kEdge);
    const float hpX = hpLabel->getPositionX();
    // This label is centred, so the nearer board edge limits it on both sides. On a board 200 wide
    // the centre is at 160, the nearer edge 40 away, and the text may take 2 * 40 - 2 * 10 = 60.
    setFitted(hpLabel.get(),
              formatNumbers(MXGameConfig::localizedText("hp_3", "HP %d"), {character->getHpMax()}), fontSize,
              2 * std::min(hpX, board - hpX) - 2 * kEdge);
}

// ---- MXRecordAttribute ----

engine::Ptr<MXRecordAttribute> MXRecordAttribute::create(bool dimmed) {
    return engine::makeRef<MXRecordAttribute>(dimmed);
}

bool MXRecordAttribute::init(bool dimmed) {
    if (!initBoard(this, "menu_board01d.png")) return false;
    const engine::Size board = getContentSize();
    engine::Ptr<engine::Sprite> icon =
        centredIcon("menu_bestrecord.png", board.width / 2, board.height / 2 + 5);
    addChild(icon);
    const engine::Size iconSize = icon->getContentSize();
    fontSize = iconSize.height * (isVietnamese() ? 0.6f : 1.0f);
    recordLabel = leftMiddleLabel("0", fontSize);
    recordLabel->setPosition(icon->getPositionX() + iconSize.width / 2, icon->getPositionY());
    addChild(recordLabel);
    if (dimmed) {
        icon->setOpacity(kDimmedOpacity);
        recordLabel->setOpacity(kDimmedOpacity);
    }
    return true;
}

void MXRecordAttribute::setRecord(int record) {
    // The label starts at the icon's right edge: on a board 200 wide with an icon 40 wide that is
    // 120, which leaves 200 - 120 - 10 = 70 for the digits.
    setFitted(recordLabel.get(), std::to_string(record), fontSize,
              getContentSize().width - recordLabel->getPositionX() - kEdge);
}

// ---- MXAttackAttribute ----

engine::Ptr<MXAttackAttribute> MXAttackAttribute::create(bool dimmed) {
    return engine::makeRef<MXAttackAttribute>(dimmed);
}

bool MXAttackAttribute::init(bool dimmed) {
    if (!initBoard(this, "menu_board01b.png")) return false;
    const engine::Size board = getContentSize();
    imageLabel = ImageLabel::create("atk_skill_01.png");
    if (!imageLabel) return false;
    imageLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    imageLabel->setPosition(board.width * 0.2f, board.height * 0.6f);
    addChild(imageLabel);
    if (dimmed) imageLabel->setOpacity(kDimmedOpacity);
    return true;
}

void MXAttackAttribute::setCharacter(const MXCharacter* character) {
    if (!character || !character->getSkill()) return;
    const MXSkill* skill = character->getSkill();
    const std::string frame = "atk_skill_" + skill->getId() + ".png";
    // The picture is changed before the text is measured, since a new icon width moves the label;
    // a null frame leaves the old icon in place.
    imageLabel->changeSpriteFrame(engine::SpriteFrameCache::shared().getSpriteFrameByName(frame));
    // The text starts right of the icon (ImageLabel's own layout) and ends inside the board.
    const float iconLeft = imageLabel->getPositionX() - imageLabel->getContentSize().width / 2;
    // The label's x counts from the icon's left edge. With a board 200 wide and an icon 40 wide
    // the icon's left is 20, the text starts at 20 + 50 = 70, and 120 is left for it.
    const float textLeft = iconLeft + imageLabel->getLabel()->getPositionX();
    imageLabel->setText(formatNumbers(MXGameConfig::localizedText("power", "Power %d"),
                                      {skill->getPower(character->getLevel())}),
                        getContentSize().width - textLeft - kEdge);
}

// ---- MXExpAttribute ----

engine::Ptr<MXExpAttribute> MXExpAttribute::create() {
    return engine::makeRef<MXExpAttribute>();
}

bool MXExpAttribute::init() {
    if (!initBoard(this, "menu_board01c.png")) return false;
    const engine::Size board = getContentSize();
    engine::Ptr<engine::Sprite> icon = engine::Sprite::createWithSpriteFrameName("menu_exp.png");
    icon->setAnchorPoint(engine::Vec2(0.5f, 0.75f));
    icon->setPosition(board.width / 4, board.height);
    addChild(icon);
    // The icon's anchor puts three quarters of its height below the board's top, so this is its
    // lower edge; both bars hang from that point by their top-left corner.
    const engine::Vec2 barOrigin(10, icon->getPositionY() - icon->getContentSize().height * 0.75f);

    engine::Ptr<engine::Sprite> empty = engine::Sprite::createWithSpriteFrameName("exp_bar01f.png");
    empty->setAnchorPoint(engine::Vec2(0, 1));
    empty->setPosition(barOrigin);
    addChild(empty);

    stencil = engine::Sprite::createWithSpriteFrameName("exp_bar01fa.png");
    stencil->setAnchorPoint(engine::Vec2(0, 1));
    clipper = engine::ClippingNode::create(stencil);
    clipper->setAnchorPoint(engine::Vec2(0, 1));
    clipper->setPosition(barOrigin);
    // Inverted, the fill shows only where the stencil is not. The stencil starts over the fill and
    // slides right, uncovering it from the left.
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0.7f);
    clipper->setCascadeOpacityEnabled(true);
    engine::Ptr<engine::Sprite> fill = engine::Sprite::createWithSpriteFrameName("exp_bar01c.png");
    fill->setAnchorPoint(engine::Vec2(0, 1));
    clipper->addChild(fill);
    addChild(clipper);
    updateUI();
    return true;
}

void MXExpAttribute::setNextExp(long next) {
    nextExp = next;
    updateUI();
}

void MXExpAttribute::setCurrentExp(long current) {
    currentExp = current;
    updateUI();
}

float MXExpAttribute::fillFraction() const {
    if (currentExp < 1 || nextExp <= 0) return 0;  // no division by a zero or negative next level
    double share = static_cast<double>(currentExp) / static_cast<double>(nextExp);
    return share > 1 ? 1.0f : static_cast<float>(share);
}

void MXExpAttribute::updateUI() {
    // The field itself is corrected, so a negative value is gone for good, not just kept out of
    // the bar.
    if (currentExp < 1) currentExp = 0;
    // With 30 of 120 the fraction is 0.25, so a stencil 200 wide moves to x = 50 and the leftmost
    // 50 of the fill show.
    stencil->setPositionX(fillFraction() * stencil->getContentSize().width);
}
