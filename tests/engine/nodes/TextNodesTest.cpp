#include <gtest/gtest.h>

#include "NodesTestSupport.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

using namespace engine;

// The fixed-advance metrics: 0.6 x size per code point, lines 1.2 x size.
TEST(Label, SizeFromFixedAdvanceMetricsWithAndWithoutWrapping) {
    struct Case {
        const char* text;
        float size;
        Size dimensions;
        Size expected;
        std::size_t lines;
    } cases[] = {
        {"WAVE", 50, Size(), Size(120, 60), 1},
        {"", 50, Size(), Size(0, 0), 1},
        {"two\nlines!", 10, Size(), Size(36, 24), 2},
        {"\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA", 10, Size(), Size(24, 12),
         1},  // 4 Thai code points
        // Wrapped at 60 points = 10 characters of size 10: words move down whole.
        {"the quick brown fox", 10, Size(60, 0), Size(60, 24), 2},
        // A word wider than the box breaks between code points.
        {"abcdefghijklmnopqrstuvwxy", 10, Size(60, 0), Size(60, 36), 3},
        // A box height is kept whatever the text.
        {"tall", 10, Size(100, 200), Size(100, 200), 1},
    };
    for (const Case& c : cases) {
        Ptr<Label> label =
            Label::create(c.text, "fonts/bradybun.ttf", c.size, c.dimensions, TextHAlignment::Left);
        EXPECT_EQ(label->getContentSize(), c.expected) << c.text;
        EXPECT_EQ(label->getLayout().lines.size(), c.lines) << c.text;
    }
    Ptr<Label> wrapped = Label::create("the quick brown fox", "f.ttf", 10, Size(60, 0), TextHAlignment::Left);
    EXPECT_EQ(wrapped->getLayout().lines, (std::vector<std::string>{"the quick", "brown fox"}));
}

TEST(Label, RemeasuresOnChangesAndAlignsLines) {
    Ptr<Label> label = Label::create("SCORE", "f.ttf", 60);
    EXPECT_EQ(label->getContentSize(), Size(180, 72));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    unsigned revision = label->revision();
    label->setString("1234567");
    EXPECT_EQ(label->getContentSize(), Size(252, 72));
    label->setFontSize(10);
    EXPECT_EQ(label->getContentSize(), Size(42, 12));
    label->setDimensions(Size(24, 0));
    EXPECT_EQ(label->getContentSize(), Size(24, 24));
    EXPECT_GT(label->revision(), revision);

    Ptr<Label> centred =
        Label::create("ab\nabcd", "f.ttf", 10, Size(100, 50), TextHAlignment::Center, TextVAlignment::Center);
    // Lines 12 high; the 24-high block is centred in 50; "ab" (12 wide) centred in 100.
    EXPECT_EQ(centred->lineOrigin(0), Vec2(44, 25));
    EXPECT_EQ(centred->lineOrigin(1), Vec2(38, 13));

    label->enableShadow(Vec2(3, -3), 1, 8);
    EXPECT_TRUE(label->hasShadow());
    EXPECT_EQ(label->getShadowOffset(), Vec2(3, -3));
    EXPECT_FLOAT_EQ(label->getShadowBlur(), 8);

    // Opacity and colour pass down to what the label holds.
    Ptr<Node> parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    Ptr<Label> child = Label::create("x", "f.ttf", 10);
    Ptr<Sprite> badge = Sprite::create();
    child->addChild(badge);
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(badge->getDisplayedOpacity(), 64);
}

TEST(LabelAtlas, CellsFromTheMapAndSizeInPoints) {
    nodestest::runEmptyScene();
    // A 2 x 2 map of 10 x 15 pixel cells at content scale 0.5: items are 20 x 30 points.
    Ptr<Texture> map = Texture::createWithPixels(std::vector<uint8_t>(20 * 30 * 4, 255), 20, 30, 0.5f);
    Ptr<LabelAtlas> label = LabelAtlas::create("0314", map, 20, 30, '0');
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getContentSize(), Size(80, 30));
    ASSERT_EQ(label->glyphs().size(), 3u);  // '4' is past the map's four cells
    EXPECT_EQ(label->glyphs()[0].textureRectInPixels, Rect(0, 0, 10, 15));    // '0'
    EXPECT_EQ(label->glyphs()[1].textureRectInPixels, Rect(10, 15, 10, 15));  // '3'
    EXPECT_EQ(label->glyphs()[1].position, Vec2(20, 0));
    label->setString("9-1");  // '9' and '-' are not in the map: their cells stay empty
    EXPECT_EQ(label->getContentSize(), Size(60, 30));
    ASSERT_EQ(label->glyphs().size(), 1u);
    EXPECT_EQ(label->glyphs()[0].position, Vec2(40, 0));
    EXPECT_EQ(label->glyphs()[0].textureRectInPixels, Rect(10, 0, 10, 15));
    EXPECT_FALSE(LabelAtlas::create("1", map, 0, 30, '0'));
}

TEST(ClippingNode, StencilRectInWorldSpaceAndInversion) {
    nodestest::runEmptyScene();
    Ptr<Node> holder = Node::create();
    holder->setPosition(100, 50);
    holder->setScale(2);
    Ptr<Sprite> stencil = Sprite::createColorRect(Size(40, 10));
    stencil->setAnchorPoint(Vec2(1, 0.5f));  // a bar that grows to the left of its x, as the hit-point bars
    stencil->setPosition(30, 0);
    Ptr<ClippingNode> clip = ClippingNode::create(stencil);
    clip->setPosition(10, 20);
    holder->addChild(clip);
    // Stencil box in the clipping node: x -10..30, y -5..5; clip offset (10, 20), then x2 and (100, 50).
    EXPECT_EQ(clip->stencilWorldRect(), Rect(100, 80, 80, 20));
    EXPECT_TRUE(clip->isWorldPointShown(Vec2(150, 90)));
    EXPECT_FALSE(clip->isWorldPointShown(Vec2(190, 90)));
    clip->setInverted(true);
    clip->setAlphaThreshold(0.7f);
    EXPECT_FALSE(clip->isWorldPointShown(Vec2(150, 90)));
    EXPECT_TRUE(clip->isWorldPointShown(Vec2(190, 90)));
    // Moving the stencil moves the clip.
    stencil->setPositionX(10);
    EXPECT_EQ(clip->stencilWorldRect(), Rect(60, 80, 80, 20));
    EXPECT_EQ(ClippingNode::create()->stencilWorldRect(), Rect());
}

TEST(ClippingNode, StencilEntersAndLeavesWithIt) {
    Scene* scene = nodestest::runEmptyScene();
    Ptr<Sprite> stencil = Sprite::create();
    Ptr<ClippingNode> clip = ClippingNode::create(stencil);
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
}

TEST(ColorLayers, SizesAndGradientCorners) {
    nodestest::runEmptyScene();
    Ptr<ColorLayer> dark = ColorLayer::create(Color4B(3, 3, 3, 153));
    EXPECT_EQ(dark->getContentSize(), Size(1024, 800));
    EXPECT_EQ(dark->getColor4B(), Color4B(3, 3, 3, 153));
    EXPECT_EQ(ColorLayer::create(Color4B(), 300, 200)->getContentSize(), Size(300, 200));

    Ptr<GradientLayer> gradient = GradientLayer::create(Color4B(0, 0, 0, 180), Color4B(0, 0, 0, 50));
    EXPECT_EQ(gradient->getContentSize(), Size(1024, 800));
    Color4B corners[4];
    gradient->cornerColors(corners);
    EXPECT_EQ(corners[2].a, 180);  // top: the start colour
    EXPECT_EQ(corners[3].a, 180);
    EXPECT_EQ(corners[0].a, 50);  // bottom: the end colour
    gradient->setVector(Vec2(1, 0));
    gradient->setStartColor(Color3B(255, 0, 0));
    gradient->setEndColor(Color3B(0, 0, 255));
    gradient->cornerColors(corners);
    EXPECT_EQ(corners[0], Color4B(255, 0, 0, 180));  // left: start
    EXPECT_EQ(corners[1], Color4B(0, 0, 255, 50));   // right: end
}

TEST(NineSliceSprite, CornersKeepTheirSizeAndEdgesStretch) {
    Ptr<Texture> texture = Texture::createWithPixels(std::vector<uint8_t>(30 * 30 * 4, 255), 30, 30, 1);
    Ptr<NineSliceSprite> box = NineSliceSprite::createWithSpriteFrame(
        SpriteFrame::create(texture, Rect(0, 0, 30, 30)), Rect(10, 10, 10, 10));
    box->setPreferredSize(Size(100, 50));
    std::vector<NineSliceSprite::Piece> pieces = box->pieces();
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[0].sourceInPixels, Rect(0, 0, 10, 10));  // top-left corner
    EXPECT_EQ(pieces[0].destination, Rect(0, 40, 10, 10));
    EXPECT_EQ(pieces[4].destination, Rect(10, 10, 80, 30));  // the centre stretches both ways
    EXPECT_EQ(pieces[8].destination, Rect(90, 0, 10, 10));   // bottom-right corner
    // Insets covering the whole picture stretch it as one piece.
    box->setCapInsets(Rect(0, 0, 30, 30));
    ASSERT_EQ(box->pieces().size(), 1u);
    EXPECT_EQ(box->pieces()[0].destination, Rect(0, 0, 100, 50));
}
