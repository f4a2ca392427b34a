/*
 * Tests the icon with a text beside it: the short-lived label that shows a change of count, the
 * limit on the reported count, and the place, size and fading of the text. The count and the text
 * are separate, so the tests read the change from the icon's children and the text from getLabel.
 * The counting test also steps frames, because a floating label goes away with time.
 */
#include "../widgets/ScreenFixture.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "widgets/ImageLabel.h"

namespace {

using ImageLabelTest = ScreenTest;

// The floating change texts on the icon, newest last.
std::vector<std::string> floating(ImageLabel* icon) {
    std::vector<std::string> texts;
    for (const auto& child : icon->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child.get());
        // The permanent text is a label child of the icon too, so it is told apart by its pointer.
        if (label && label != icon->getLabel()) texts.push_back(label->getString());
    }
    return texts;
}

TEST_F(ImageLabelTest, TheChangeFloatsAndTheCountIsCappedAtFive) {
    engine::Ptr<ImageLabel> icon = ImageLabel::create("item_01_icon.png");
    ASSERT_TRUE(icon);
    root->addChild(icon);
    struct Case {
        int before, after;
        const char* shown;
    };
    // The number is taken from the uncapped counts: 10 to 7 gives "- 3" although getCount reports
    // 5 for 7. No change takes the minus sign, "- 0".
    const Case cases[] = {{10, 7, "- 3"}, {4, 7, "+ 3"}, {7, 7, "- 0"}};
    for (const Case& c : cases) {
        icon->setCount(c.before, false);
        EXPECT_TRUE(floating(icon).empty()) << "no float without animation";
        icon->setCount(c.after, true);
        ASSERT_EQ(floating(icon).size(), 1u);
        EXPECT_EQ(floating(icon)[0], c.shown);
        EXPECT_EQ(icon->getCount(), 5);
        // Runs 27 frames of 1/60 s, just past the float's life, so the next case starts with no
        // label left over.
        step(0.45f);
        EXPECT_TRUE(floating(icon).empty()) << "gone after 0.4 s";
    }
    icon->setCount(3, false);
    EXPECT_EQ(icon->getCount(), 3);
    EXPECT_EQ(icon->getLabel()->getString(), "") << "the count never writes the text";
}

TEST_F(ImageLabelTest, TheTextSitsRightOfTheIconAndFadesWithIt) {
    engine::Ptr<ImageLabel> icon = ImageLabel::create("item_01_icon.png");
    const engine::Size& size = icon->getContentSize();
    ASSERT_GT(size.height, 0);
    EXPECT_FLOAT_EQ(icon->getFontSize(), size.height);
    EXPECT_FLOAT_EQ(icon->getLabel()->getFontSize(), 0.8f * size.height);
    icon->setText("x 3");
    EXPECT_EQ(icon->getLabel()->getPosition(), engine::Vec2(size.width + 10, size.height / 2));
    // This icon is in no scene and no frame is stepped, so the text must follow the opacity at
    // once.
    icon->setOpacity(0);
    EXPECT_EQ(icon->getLabel()->getDisplayedOpacity(), 0);
    icon->changeSpriteFrame(engine::SpriteFrameCache::shared().getSpriteFrameByName("item_02_icon.png"));
    EXPECT_TRUE(
        icon->isFrameDisplayed(engine::SpriteFrameCache::shared().getSpriteFrameByName("item_02_icon.png")));
}

}  // namespace
