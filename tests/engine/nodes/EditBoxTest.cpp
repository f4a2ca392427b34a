/*
 * Tests a text input box from the tap that focuses it to the callbacks its delegate receives. The
 * fixture puts one box in an empty scene, sends taps through the Director's touch dispatch and
 * logs callbacks as strings. Text goes in through insertText, which needs focus, or through
 * setText, which the tests also use to reset between cases. Checks then compare the stored text
 * with what the label shows, since the two differ for long, masked and empty input.
 */
#include <gtest/gtest.h>

#include "NodesTestSupport.h"
#include "engine/core/Utf8.h"
#include "engine/nodes/EditBox.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {

// Flattens each callback into one string, so a single vector comparison checks both the order of
// the calls and the text they carried. The ended entry reads the text from the box itself, the
// changed entry from the argument.
class Recorder : public EditBoxDelegate {
  public:
    void editBoxEditingDidBegin(EditBox*) override { events.push_back("began"); }
    void editBoxEditingDidEnd(EditBox* box) override { events.push_back("ended:" + box->getText()); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        events.push_back("changed:" + text);
    }
    void editBoxReturn(EditBox*) override { events.push_back("return"); }
    std::vector<std::string> events;
};

// "สวัสดีครับ": 10 code points of 3 bytes each (vowel and tone marks are code points of their own).
const std::string kThaiGreeting =
    "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"
    "\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A";

class EditBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_ = nodestest::runEmptyScene();
        Ptr<Texture> texture = Texture::createWithPixels(std::vector<uint8_t>(52 * 8 * 4, 255), 52, 8, 1);
        box_ = EditBox::create(Size(400, 70),
                               NineSliceSprite::createWithSpriteFrame(
                                   SpriteFrame::create(texture, Rect(0, 0, 52, 8)), Rect(0, 0, 52, 8)));
        box_->setPosition(512, 400);  // anchored at its centre: x 312..712, y 365..435
        box_->setFont("fonts/bradybun.ttf", 50);
        box_->setFontColor(Color3B(242, 192, 15));
        box_->setReturnType(KeyboardReturnType::Done);
        box_->setInputMode(EditBoxInputMode::Any);
        box_->setDelegate(&recorder_);
        scene_->addChild(box_);
    }
    void TearDown() override { Director::shared().resetForTests(); }
    // Both events use touch id 1 and the same point, so they form one complete tap without
    // movement.
    void tap(const Vec2& p) {
        Director::shared().dispatchTouchBegan(1, p);
        Director::shared().dispatchTouchEnded(1, p);
    }

    Scene* scene_ = nullptr;
    Ptr<EditBox> box_;
    Recorder recorder_;
};

}  // namespace

TEST_F(EditBoxTest, MaximumLengthCountsCodePointsNotBytes) {
    // The greeting has 10 code points in 30 bytes, so a limit of 8 keeps 24 bytes; a limit counted
    // in bytes would cut inside the third character.
    box_->setMaxLength(8);
    tap(Vec2(512, 400));
    ASSERT_EQ(EditBox::focused(), box_.get());
    EXPECT_TRUE(box_->insertText(kThaiGreeting));
    EXPECT_EQ(box_->getText(), kThaiGreeting.substr(0, 24));  // 8 code points, never half of one
    EXPECT_EQ(utf8::length(box_->getText()), 8u);
    EXPECT_FALSE(box_->insertText("a"));  // full: nothing changes, nobody is told
    EXPECT_TRUE(box_->deleteBackward());
    EXPECT_EQ(box_->getText(), kThaiGreeting.substr(0, 21));  // one whole code point removed
    // Seven code points are left after the deletion, so only "a" fits. insertText still returns
    // true, because part of the input was taken.
    EXPECT_TRUE(box_->insertText("ab"));
    EXPECT_EQ(box_->getText(), kThaiGreeting.substr(0, 21) + "a");
    // The refused insert adds no entry: the three changes are the greeting, the deletion and the
    // "a".
    EXPECT_EQ(recorder_.events.size(), 4u);  // began, changed x3

    // A name of nine characters cannot be typed.
    box_->setText("");
    EXPECT_TRUE(box_->insertText("ninechars"));
    EXPECT_EQ(box_->getText(), "ninechar");
}

TEST_F(EditBoxTest, ATextWiderThanTheBoxShowsItsEndWithinTheBox) {
    tap(Vec2(512, 400));
    struct Case {
        // The cases cover wide one-byte letters, three-byte characters where a cut could split a
        // sequence, and a text far longer than the box could show.
        std::string text;
    } cases[] = {{std::string(40, 'W') + "END"},
                 {kThaiGreeting + kThaiGreeting + kThaiGreeting + kThaiGreeting},
                 {std::string(20000, 'Q') + "xyz"}};
    for (const Case& c : cases) {
        box_->setText("");
        ASSERT_TRUE(box_->insertText(c.text));
        EXPECT_EQ(box_->getText(), c.text) << "the whole text is kept";
        const std::string shown = box_->getLabel()->getString();
        ASSERT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), c.text.size()) << "cut to the box";
        // Compares the label with the same number of bytes at the end of the full text, so
        // dropping anything but leading text fails.
        EXPECT_EQ(c.text.compare(c.text.size() - shown.size(), shown.size(), shown), 0) << "its end is shown";
        EXPECT_TRUE(utf8::isValid(shown)) << "cut at a code point";
        // The limit is 390: the box's width of 400 less 5 on each side.
        EXPECT_LE(box_->getLabel()->getContentSize().width, 400 - 2 * 5);
    }
    // A short text is shown whole again.
    box_->setText("ok");
    EXPECT_EQ(box_->getLabel()->getString(), "ok");
}

TEST_F(EditBoxTest, DelegateHearsBeganChangedEndedReturnInThatOrder) {
    // The refused insert must also leave no event, since the list below starts with "began".
    EXPECT_FALSE(box_->insertText("early"));  // not focused yet
    tap(Vec2(400, 380));
    EXPECT_TRUE(box_->insertText("AB"));
    EXPECT_TRUE(box_->insertText("C"));
    // Return ends editing first, so the delegate has the final text before it hears "return", and
    // focus is gone afterwards.
    box_->returnPressed();
    EXPECT_EQ(recorder_.events,
              (std::vector<std::string>{"began", "changed:AB", "changed:ABC", "ended:ABC", "return"}));
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(box_->getLabel()->getString(), "ABC");
    EXPECT_EQ(box_->getLabel()->getColor(), Color3B(242, 192, 15));
}

TEST_F(EditBoxTest, FocusComesFromATapInsideAndGoesWithATapOutsideOrLeaving) {
    tap(Vec2(100, 100));
    EXPECT_EQ(EditBox::focused(), nullptr);
    // Just inside the corner at (712, 435), so the hit area has to reach nearly to the box's
    // edges.
    tap(Vec2(700, 430));
    EXPECT_EQ(EditBox::focused(), box_.get());
    tap(Vec2(100, 100));
    EXPECT_EQ(EditBox::focused(), nullptr);
    // The first tap outside left no trace, because there was no focus to lose.
    EXPECT_EQ(recorder_.events, (std::vector<std::string>{"began", "ended:"}));

    tap(Vec2(512, 400));
    box_->removeFromParent();
    EXPECT_EQ(EditBox::focused(), nullptr);
    // The tap before the removal logged "began", so this last entry can only come from leaving the
    // scene.
    EXPECT_EQ(recorder_.events.back(), "ended:");

    // Hidden or disabled boxes take no taps.
    scene_->addChild(box_);
    box_->setVisible(false);
    tap(Vec2(512, 400));
    EXPECT_EQ(EditBox::focused(), nullptr);
    // Shown again before being disabled, so that the second tap tests the disabled state alone.
    box_->setVisible(true);
    box_->setEnabled(false);
    tap(Vec2(512, 400));
    EXPECT_EQ(EditBox::focused(), nullptr);
}

TEST_F(EditBoxTest, InputIsCleanedAndThePlaceholderShowsWhenEmpty) {
    box_->setPlaceHolder("name");
    EXPECT_EQ(box_->getLabel()->getString(), "name");
    tap(Vec2(512, 400));
    box_->setInputMode(EditBoxInputMode::SingleLine);
    // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
    // and "b" is one.
    EXPECT_TRUE(
        box_->insertText("a\x01\xFF"
                         "b\n"));  // control and malformed bytes are dropped
    EXPECT_EQ(box_->getText(), "ab");
    box_->setInputFlag(EditBoxInputFlag::Password);
    EXPECT_EQ(box_->getLabel()->getString(), "**");
    box_->setInputMode(EditBoxInputMode::Numeric);
    // The numeric filter applies to new input only: "x" is dropped, while the "ab" typed earlier
    // stays.
    EXPECT_TRUE(box_->insertText("1x2"));
    EXPECT_EQ(box_->getText(), "ab12");
    // Ends because deleteBackward returns false once the text is empty. The password flag is still
    // set then, yet the placeholder appears unmasked.
    while (box_->deleteBackward()) {
    }
    EXPECT_EQ(box_->getLabel()->getString(), "name");
}

TEST_F(EditBoxTest, IllFormedUtf8IsDroppedWhetherTypedOrSet) {
    tap(Vec2(512, 400));
    const struct {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"surrogate U+D800", "\xED\xA0\x80"},
        {"surrogate U+DFFF", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"overlong three-byte '/'", "\xE0\x80\xAF"},
        {"overlong four-byte U+FFFF", "\xF0\x8F\xBF\xBF"},
        {"overlong two-byte NUL", "\xC0\x80"},
        {"truncated sequence", "\xE2\x82"},
    };
    // U+10FFFF and U+0800 are the well-formed neighbours of the classes above and stay.
    const std::string kept = "a\xF4\x8F\xBF\xBF\xE0\xA0\x80";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box_->setText("");
        // The bad bytes sit between valid characters, so the filter must resume at the right byte.
        // After the truncated sequence, the next lead byte must not be swallowed as its missing
        // third byte.
        EXPECT_TRUE(box_->insertText(std::string("a") + c.bytes + "\xF4\x8F\xBF\xBF\xE0\xA0\x80"));
        EXPECT_EQ(box_->getText(), kept);
        EXPECT_TRUE(utf8::isValid(box_->getText()));
        // Here the bad bytes come first and an ASCII letter follows them, which setText must keep.
        box_->setText(c.bytes + kept);
        EXPECT_EQ(box_->getText(), kept);
    }
}

// Claims every touch, as an alert's backdrop does.
class Cover : public Layer {
  public:
    bool touchBegan(Touch*) override { return true; }
};

TEST_F(EditBoxTest, ALowerTouchPriorityIsServedBeforeASwallowingLayer) {
    Ptr<Cover> cover = makeRef<Cover>();
    cover->setTouchMode(TouchMode::OneByOne);
    // Lower numbers are served first: -129 puts the cover ahead of the box's default, and -130
    // later puts the box ahead of the cover.
    cover->setTouchPriority(-129);
    cover->setSwallowsTouches(true);
    cover->setTouchEnabled(true);
    scene_->addChild(cover);
    tap(Vec2(512, 400));
    EXPECT_EQ(EditBox::focused(), nullptr) << "the layer in front takes the tap at the default priority";
    box_->setTouchPriority(-130);
    EXPECT_EQ(box_->getTouchPriority(), -130);
    tap(Vec2(512, 400));
    EXPECT_EQ(EditBox::focused(), box_.get()) << "the new priority holds at once while running";
    // Leaving the scene drops the focus, so the last tap has to win it anew, with the priority of
    // -130 kept across the removal.
    box_->removeFromParent();
    scene_->addChild(box_);
    tap(Vec2(100, 100));
    tap(Vec2(512, 400));
    EXPECT_EQ(EditBox::focused(), box_.get()) << "and again after the box re-enters";
}
