/*
 * Plays a short timed show from up to four sprites that share one parent but run separate action
 * sequences. The sticker entry point turns an index into three pictures and hands them to the
 * general one, which works out the vertical offsets and passes each piece to a common helper. No
 * state is kept between calls: each sequence ends by removing its own node. The pieces stay in
 * step only because every sequence lasts kIn + kHold + kIn.
 */
#include "widgets/MXPopup.h"

#include <cstdio>

#include "app/Common.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"

namespace {

constexpr float kIn = 10.0f / 24;
constexpr float kHold = 20.0f / 24;
constexpr int kStickersPerSet = 9;
constexpr int kStickers = 18;

using engine::FiniteTimeAction;
using engine::Ptr;

// The scales are the starting ones, so a piece with a 0 is invisible until show grows it. A
// positive lowered moves the node below the centre, a negative one above it.
void place(engine::Node* parent, const Ptr<engine::Node>& node, int depth, float scaleX, float scaleY,
           Ptr<FiniteTimeAction> show, float lowered = 0) {
    if (!node) return;
    engine::Size size = engine::Director::shared().getVisibleSize();
    node->setPosition(size.width / 2, size.height / 2 - lowered);
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    parent->addChild(node, depth);
    node->runAction(engine::Sequence::create({show, engine::RemoveSelf::create()}));
}

Ptr<FiniteTimeAction> shrinkAndFade(float scale) {
    return engine::Spawn::create({engine::ScaleTo::create(kIn, scale), engine::FadeOut::create(kIn)});
}

// The frames must be in the cache; the atlas's batch nodes are not wanted in the parent at every popup.
void loadFrames() {
    Ptr<engine::Node> loader = engine::Node::create();
    Common::loadInGame(loader);
}

}  // namespace

void MXPopup::showpopup(engine::Node* parent, Ptr<engine::Node> glow, Ptr<engine::Node> title,
                        Ptr<engine::Node> content) {
    if (!parent) return;
    loadFrames();
    Ptr<engine::Node> banner = engine::Sprite::createWithSpriteFrameName("battle_bar_bg01.png");
    // Only the vertical scale starts at 0, so the banner opens from a flat line at full width; at
    // the end it shrinks in both directions.
    place(parent, banner, kBannerDepth, 1, 0,
          engine::Sequence::create(
              {engine::ScaleTo::create(kIn, 1.0f), engine::DelayTime::create(kHold), shrinkAndFade(0)}));
    // The title is a ribbon just under the picture, overlapping its lower edge a little, so that both show:
    // the picture and its glow rise by a third of the ribbon's height.
    float contentHeight = content ? content->getContentSize().height : 0;
    // With a picture 300 high and a title 90 high, raised is 30 and lowered is 150 - 30 + 45 - 15
    // = 150. The picture's lower edge is then 120 below the centre and the title's top 105, an
    // overlap of 15. Without a picture both offsets are 0 and the title stays centred.
    float titleHeight = title ? title->getContentSize().height : 0;
    float raised = contentHeight > 0 ? titleHeight / 3 : 0;
    float lowered = contentHeight > 0 ? contentHeight / 2 - raised + titleHeight / 2 - 15 : 0;
    place(parent, glow, kGlowDepth, 0, 0,
          engine::Sequence::create({engine::ScaleTo::create(kIn, 1.1f), engine::ScaleTo::create(kHold, 1.0f),
                                    shrinkAndFade(2.0f)}),
          -raised);
    place(parent, content, kContentDepth, 0, 0,
          engine::Sequence::create({engine::ScaleTo::create(kIn, 0.9f), engine::ScaleTo::create(kHold, 1.0f),
                                    engine::ScaleTo::create(kIn, 0)}),
          -raised);
    place(parent, title, kTitleDepth, 0, 0,
          engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kIn, 1.1f),
                                                           engine::RotateBy::create(kIn, 360)}),
                                    engine::ScaleTo::create(kHold, 1.0f), shrinkAndFade(0)}),
          lowered);
}

std::string MXPopup::stickerFrameName(int index) {
    if (index < 0) return "";
    if (index >= kStickers) index = kStickers - 1;
    char name[64];
    if (index < kStickersPerSet) {
        std::snprintf(name, sizeof name, "collection_a_%02i.png", index + 1);
    } else {
        // The second set counts from 1 again: index 9 gives "collection_b_01.png", and 25, first
        // pinned to 17, gives "collection_b_09.png".
        std::snprintf(name, sizeof name, "collection_b_%02i.png", index - kStickersPerSet + 1);
    }
    return name;
}

void MXPopup::showStickerPopup(engine::Node* parent, int index) {
    if (!parent || index < 0) return;
    // Needed here although showpopup loads the frames too, because the three sprites below look up
    // theirs before that call.
    loadFrames();
    bool firstSet = index < kStickersPerSet;
    Ptr<engine::Node> content = engine::Sprite::createWithSpriteFrameName(stickerFrameName(index));
    Ptr<engine::Node> glow =
        engine::Sprite::createWithSpriteFrameName(firstSet ? "battle_win_tvl02.png" : "battle_fail_01.png");
    Ptr<engine::Node> title =
        engine::Sprite::createWithSpriteFrameName(firstSet ? "unlock_stickerA.png" : "unlock_stickerB.png");
    showpopup(parent, glow, title, content);
}
