/*
 * Builds small trees of nodes, draws them into a 100 by 100 offscreen surface and compares single
 * pixels with the colours expected there. The fixture makes the surface, a renderer on top of it
 * and an empty root node; a test hangs nodes on the root and probes points with at(), which draws
 * the whole tree again before it reads. A node can therefore be changed between two probes and the
 * next one shows the result. Log lines are gathered along the way, so tests can also check what
 * was reported. The font tests work on the shared font library instead, counting open fonts and
 * comparing their pointers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/TtfText.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"

#include "TestSupport.h"

namespace {

using namespace engine;

const Color3B kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// A 20x20 texture in four 10x10 quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right (rows top first, as textures store them).
Ptr<Texture> quadrants() {
    std::vector<uint8_t> px(20 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Rows count from the top here, so (3, 12) has x below 10 and y not below 10 and comes
            // out blue.
            Color3B c = y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kWhite);
            // Four bytes a pixel and 20 pixels a row: pixel (10, 1) starts at byte (20 + 10) * 4 =
            // 120.
            uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    return Texture::createWithPixels(px, 20, 20, 1, "quadrants");
}

// Owns what a drawing test needs. The renderer is built on the target's own SDL renderer, so the
// target has to be made first and destroyed last.
class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The director is shared by the whole process, so a scene left by an earlier test would
        // otherwise carry over into this one.
        Director::shared().resetForTests();
        target = OffscreenTarget::create(100, 100);
        // A fatal failure here keeps the next line from using a null target, and the test body is
        // then not run.
        ASSERT_TRUE(target);
        renderer.reset(new Renderer(target->renderer()));
        // At scale 1 a design point is one pixel, which is what lets at() index the surface with
        // design coordinates.
        renderer->setDesignScale(1, 1);
        root = Node::create();
        // The sink captures this fixture, so it may not stay installed longer than the fixture
        // lives.
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink goes first, so that nothing logged during the rest of the teardown reaches this
        // fixture.
        setLogSink(nullptr);
        // Some tests install metrics of their own; they are global and have to be taken out again
        // for the next test.
        FontMetrics::install(nullptr);
        root = nullptr;
        renderer.reset();
        target.reset();
    }
    // The colour at a design point (origin bottom left).
    Color3B at(int x, int y) {
        // Drawing on each call means the pixel reflects the nodes as they are now, at the cost of
        // a full draw for each probe.
        renderer->draw(root);
        SDL_Surface* s = target->surface();
        // The surface stores its top row first, so y is flipped: y 0 reads row 99 and y 55 reads
        // row 44. The pitch is in bytes and is divided by 4 to step in 32-bit pixels. Nothing
        // checks the range, so x and y must stay within 0..99.
        uint32_t pixel = static_cast<uint32_t*>(s->pixels)[(99 - y) * (s->pitch / 4) + x];
        uint8_t r, g, b, a;
        // Decoding through the surface's format keeps the result independent of the order its
        // channels are stored in.
        SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
        return Color3B(r, g, b);
    }
    Ptr<Sprite> rect(float w, float h, const Color3B& c) { return Sprite::createColorRect(Size(w, h), c); }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Renderer> renderer;
    Ptr<Node> root;
    std::vector<std::string> lines;
};

::testing::AssertionResult sameColor(const Color3B& a, const Color3B& b, int tolerance = 2) {
    // Each channel is judged alone, so a colour that is off by 2 in all three still matches. The
    // slack absorbs rounding in blending and tinting.
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The casts to int make the channels print as numbers instead of characters.
    return ::testing::AssertionFailure()
           << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") is not (" << int(b.r) << ","
           << int(b.g) << "," << int(b.b) << ")";
}

TEST_F(RendererTest, AnchorPointPlacesTheBox) {
    auto centred = rect(20, 20, kRed);  // sprites anchor at the centre: covers 40..60
    centred->setPosition(50, 50);
    auto corner = rect(10, 10, kGreen);
    corner->setAnchorPoint(Vec2(0, 0));  // covers 80..90
    corner->setPosition(80, 80);
    root->addChild(centred);
    root->addChild(corner);
    // The probes sit a pixel or two on either side of the edges at 40 and 60, so a box misplaced
    // by a few pixels fails.
    EXPECT_TRUE(sameColor(at(41, 41), kRed));
    EXPECT_TRUE(sameColor(at(58, 58), kRed));
    EXPECT_TRUE(sameColor(at(38, 50), Color3B::black()));
    EXPECT_TRUE(sameColor(at(62, 50), Color3B::black()));
    EXPECT_TRUE(sameColor(at(81, 81), kGreen));
    // Anchored at its centre the green box would cover 75..85 and light this point; from its
    // corner it starts at 80.
    EXPECT_TRUE(sameColor(at(78, 85), Color3B::black()));
}

TEST_F(RendererTest, ScaleAndChildTransformsCompose) {
    auto parent = Node::create();
    parent->setPosition(50, 50);
    parent->setScale(2);
    auto child = rect(10, 10, kBlue);  // 20x20 on screen around (50 + 2*5, 50)
    child->setPosition(5, 0);
    parent->addChild(child);
    root->addChild(parent);
    // The blue box spans 50..70 across and 40..60 up. If the parent's scale reached the child's
    // size but not its position, the box would span 45..65: x 69 would be black and x 48 blue.
    EXPECT_TRUE(sameColor(at(51, 41), kBlue));
    EXPECT_TRUE(sameColor(at(69, 59), kBlue));
    EXPECT_TRUE(sameColor(at(48, 50), Color3B::black()));
    EXPECT_TRUE(sameColor(at(72, 50), Color3B::black()));
}

TEST_F(RendererTest, QuarterTurnClockwiseMovesTopLeftToTopRight) {
    auto sprite = Sprite::createWithTexture(quadrants());
    ASSERT_TRUE(sprite);
    sprite->setPosition(50, 50);
    root->addChild(sprite);
    // The sprite covers 40..60 both ways, so 45 and 55 are the middles of its quadrants.
    EXPECT_TRUE(sameColor(at(45, 55), kRed));  // upright first
    EXPECT_TRUE(sameColor(at(55, 45), kWhite));
    // A positive angle turns clockwise on the screen. Red goes from top left to top right, green
    // to bottom right, white to bottom left and blue to top left; a turn the other way would put
    // red at the bottom left.
    sprite->setRotation(90);
    EXPECT_TRUE(sameColor(at(55, 55), kRed));
    EXPECT_TRUE(sameColor(at(55, 45), kGreen));
    EXPECT_TRUE(sameColor(at(45, 45), kWhite));
    EXPECT_TRUE(sameColor(at(45, 55), kBlue));
}

TEST_F(RendererTest, RotatedAtlasFramesDrawUpright) {
    // The quadrant picture stored a quarter turn clockwise: its top-left (red) is in the region's top-right.
    std::vector<uint8_t> px(20 * 20 * 4);
    // Stored pixel (15, 5) shows picture point (5, 4), which is red, so the stored top right
    // quadrant is the red one.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // stored (x, y) shows picture (u, v) = (y, 19 - x)
            int u = y, v = 19 - x;
            Color3B c = v < 10 ? (u < 10 ? kRed : kGreen) : (u < 10 ? kBlue : kWhite);
            uint8_t* p = &px[(y * 20 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    auto texture = Texture::createWithPixels(px, 20, 20, 1, "rotated-atlas");
    // The flag tells the frame that its region is stored turned, so drawing has to turn it back.
    // The region is square, so its sides are equal either way round and the colours alone show the
    // turn.
    auto frame = SpriteFrame::create(texture, Rect(0, 0, 20, 20), true, Vec2(0, 0), Size(20, 20));
    auto sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setPosition(50, 50);
    root->addChild(sprite);
    EXPECT_TRUE(sameColor(at(45, 55), kRed));
    EXPECT_TRUE(sameColor(at(55, 55), kGreen));
    EXPECT_TRUE(sameColor(at(45, 45), kBlue));
    EXPECT_TRUE(sameColor(at(55, 45), kWhite));
}

TEST_F(RendererTest, TintOpacityAndCascading) {
    auto tinted = rect(10, 10, kWhite);
    // A tint multiplies the texture's channels: white times (255, 128, 0) gives the tint itself.
    tinted->setColor(Color3B(255, 128, 0));
    tinted->setPosition(15, 15);
    auto faded = rect(10, 10, kWhite);
    // White at 128 of 255 over the black background leaves 128 in each channel.
    faded->setOpacity(128);
    faded->setPosition(35, 15);
    auto cascading = Node::create();
    cascading->setCascadeOpacityEnabled(true);
    cascading->setCascadeColorEnabled(true);
    // Both settings pass down to the white child: the tint makes it green, and half opacity over
    // black dims that to (0, 128, 0).
    cascading->setOpacity(128);
    cascading->setColor(kGreen);
    auto inside = rect(10, 10, kWhite);
    inside->setPosition(55, 15);
    cascading->addChild(inside);
    auto plain = Node::create();
    plain->setOpacity(128);  // not cascading: the child stays opaque
    auto shielded = rect(10, 10, kWhite);
    shielded->setPosition(75, 15);
    plain->addChild(shielded);
    // The sprites are wrapped as Ptr<Node> because a braced list needs a single element type for
    // the loop to deduce it.
    for (auto n : {Ptr<Node>(tinted), Ptr<Node>(faded), cascading, plain}) root->addChild(n);
    EXPECT_TRUE(sameColor(at(15, 15), Color3B(255, 128, 0)));
    EXPECT_TRUE(sameColor(at(35, 15), Color3B(128, 128, 128)));
    EXPECT_TRUE(sameColor(at(55, 15), Color3B(0, 128, 0)));
    EXPECT_TRUE(sameColor(at(75, 15), kWhite));
}

TEST_F(RendererTest, ZOrderThenArrivalAndInvisibleSubtrees) {
    auto front = rect(20, 20, kRed);
    front->setPosition(30, 50);
    auto back = rect(20, 20, kBlue);
    back->setPosition(30, 50);
    // The red box is added first but has the higher z, so it must still end up on top of the blue
    // one; arrival order alone would show blue.
    root->addChild(front, 1);
    root->addChild(back, 0);
    auto first = rect(20, 20, kRed);
    first->setPosition(70, 50);
    auto second = rect(20, 20, kGreen);
    second->setPosition(70, 50);
    // Equal z values leave the order to arrival, so the green box added second covers the red one.
    root->addChild(first, 2);
    root->addChild(second, 2);
    EXPECT_TRUE(sameColor(at(30, 50), kRed));
    EXPECT_TRUE(sameColor(at(70, 50), kGreen));
    // A child behind its parent (negative z) draws before it.
    auto under = rect(4, 4, kWhite);
    // With a child's origin at its parent's lower left corner, (10, 10) is the middle of the 20 by
    // 20 front box, the very point probed next. White there would mean that the child was drawn
    // after its parent.
    under->setPosition(10, 10);
    front->addChild(under, -1);
    EXPECT_TRUE(sameColor(at(30, 50), kRed));
    // Hiding the upper box uncovers the red one that was drawn beneath it all along.
    second->setVisible(false);
    EXPECT_TRUE(sameColor(at(70, 50), kRed));
    // The child has not been hidden itself, yet it must vanish with its parent: the probe expects
    // the blue box and not the child's white.
    front->setVisible(false);
    EXPECT_TRUE(sameColor(at(30, 50), kBlue));
}

TEST_F(RendererTest, ClippingShowsOnlyInsideOrOutsideTheStencil) {
    auto stencil = rect(20, 20, kWhite);
    stencil->setAnchorPoint(Vec2(0, 0));
    stencil->setPosition(40, 40);
    auto clip = ClippingNode::create(stencil);
    // The layer fills the whole target, so any black pixel below is the work of the clip and not a
    // gap in the content.
    clip->addChild(ColorLayer::create(Color4B(0, 255, 0, 255), 100, 100));
    root->addChild(clip);
    // The stencil spans 40..60 both ways; two probes lie inside it and two outside, one to the
    // left and one above.
    EXPECT_TRUE(sameColor(at(50, 50), kGreen));
    EXPECT_TRUE(sameColor(at(41, 58), kGreen));
    EXPECT_TRUE(sameColor(at(30, 50), Color3B::black()));
    EXPECT_TRUE(sameColor(at(50, 70), Color3B::black()));
    clip->setInverted(true);
    EXPECT_TRUE(sameColor(at(50, 50), Color3B::black()));
    // One point on each side of the stencil and one near a corner of the target, so an inverted
    // clip that covered just a part of the outside would fail.
    for (auto p : {Vec2(30, 50), Vec2(70, 50), Vec2(50, 30), Vec2(50, 70), Vec2(5, 95)})
        EXPECT_TRUE(sameColor(at(int(p.x), int(p.y)), kGreen)) << p.x << "," << p.y;
    // A threshold at or above the stencil's alpha empties it: the inverted clip then shows everything.
    stencil->setOpacity(100);
    // Opacity 100 is an alpha of about 0.39, which does not reach 0.5, so no part of the stencil
    // counts any more.
    clip->setAlphaThreshold(0.5f);
    EXPECT_TRUE(sameColor(at(50, 50), kGreen));
    // The same empty stencil without inversion lets nothing through.
    clip->setInverted(false);
    EXPECT_TRUE(sameColor(at(50, 50), Color3B::black()));
}

TEST_F(RendererTest, NestedClipsIntersect) {
    auto outerStencil = rect(40, 40, kWhite);
    outerStencil->setAnchorPoint(Vec2(0, 0));
    outerStencil->setPosition(10, 10);  // 10..50
    auto outer = ClippingNode::create(outerStencil);
    auto innerStencil = rect(40, 40, kWhite);
    innerStencil->setAnchorPoint(Vec2(0, 0));
    innerStencil->setPosition(30, 30);  // 30..70
    auto inner = ClippingNode::create(innerStencil);
    inner->addChild(ColorLayer::create(Color4B(255, 0, 0, 255), 100, 100));
    outer->addChild(inner);
    root->addChild(outer);
    // The stencils overlap in 30..50. Point 40 lies in both, 20 in the outer one alone and 60 in
    // the inner one alone, so a clip that replaced its parent's instead of narrowing it would show
    // red at 60.
    EXPECT_TRUE(sameColor(at(40, 40), kRed));
    EXPECT_TRUE(sameColor(at(20, 20), Color3B::black()));
    EXPECT_TRUE(sameColor(at(60, 60), Color3B::black()));
}

TEST_F(RendererTest, GradientLayerRunsFromStartAtTheTopToEndAtTheBottom) {
    auto gradient = GradientLayer::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    gradient->changeWidthAndHeight(100, 100);
    root->addChild(gradient);
    Color3B top = at(50, 98), bottom = at(50, 1);
    // Two rows from an edge the other colour has reached about 2/100 of 255, or 5, which leaves
    // room within the limit of 15.
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
}

// An absolute system path: the tests that use it need this font installed on the machine.
const char* kFreeSans = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";

TEST_F(RendererTest, LabelsDrawInTheirColourInsideTheirBox) {
    // Installed before the label is made, so that the label can measure its text with the real
    // font.
    FontMetrics::install(std::make_shared<TtfFontMetrics>());
    auto label = Label::create("HHHH", kFreeSans, 30);
    ASSERT_TRUE(label);
    label->setColor(kRed);
    label->setPosition(50, 50);
    root->addChild(label);
    // One draw is enough, because the loop below reads the surface directly; at() would draw the
    // tree again for each of the 10,000 pixels.
    renderer->draw(root);
    Size box = label->getContentSize();
    EXPECT_GT(box.width, 40);
    // Every lit pixel is red and inside the box; there are enough of them to be letters.
    int lit = 0;
    SDL_Surface* s = target->surface();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
            if (r + g + b == 0) continue;
            ++lit;
            // Smoothed letter edges mix red with black, so they vary in red alone and the other
            // two channels stay exactly 0.
            EXPECT_EQ(g, 0);
            EXPECT_EQ(b, 0);
            // Distances from the label's centre, with the surface row turned into a design height
            // first: row 49 is height 50, so dy is 0.
            float dx = float(x) - 50, dy = (99.0f - float(y)) - 50;
            // The extra pixel allows for the box falling between whole pixels.
            EXPECT_LE(std::abs(dx), box.width / 2 + 1);
            EXPECT_LE(std::abs(dy), box.height / 2 + 1);
        }
    EXPECT_GT(lit, 100);
    EXPECT_TRUE(lines.empty());
    // The picture is cached by text, font, size and layout: drawing again makes no new one.
    std::size_t pictures = renderer->textureStore().pictureCount();
    renderer->draw(root);
    EXPECT_EQ(renderer->textureStore().pictureCount(), pictures);
    label->setString("HH");
    renderer->draw(root);
    // The count grows by one, so the picture of the former text is still held after this draw.
    EXPECT_EQ(renderer->textureStore().pictureCount(), pictures + 1);
}

TEST_F(RendererTest, ThaiMarksStackOnTheirConsonant) {
    // Text goes through HarfBuzz, and a consonant with an upper vowel and a tone mark is no wider than the
    // consonant alone: the marks stack on it instead of taking places of their own.
    int major = 0, minor = 0, patch = 0;
    TTF_GetHarfBuzzVersion(&major, &minor, &patch);
    EXPECT_GT(major, 0) << "SDL2_ttf was built without HarfBuzz";
    TTF_Font* font = FontLibrary::shared().font("/usr/share/fonts/truetype/tlwg/Purisa.ttf", 40);
    ASSERT_TRUE(font);
    int stacked = FontLibrary::shared().lineWidth(font, "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88");  // ก ิ ่
    int base = FontLibrary::shared().lineWidth(font, "\xE0\xB8\x81");                             // ก
    // If measuring failed with 0 for both texts, the comparison below would pass without showing
    // anything.
    EXPECT_GT(base, 0);
    EXPECT_LE(stacked, base + 2);
}

// Fonts left behind (a language's, after a change) are closed, at each size apart; the ones kept stay open,
// and a closed font opens again when asked for.
TEST_F(RendererTest, ClosingFontsKeepsTheNamedSizesAndReopensTheOthersOnDemand) {
    const char* purisa = "/usr/share/fonts/truetype/tlwg/Purisa.ttf";
    // The library is shared by the tests, and the exact counts below hold only from an empty
    // start.
    FontLibrary::shared().clear();
    TTF_Font* kept = FontLibrary::shared().font(kFreeSans, 20);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(FontLibrary::shared().font(kFreeSans, 30));
    ASSERT_TRUE(FontLibrary::shared().font(purisa, 20));
    ASSERT_TRUE(FontLibrary::shared().font(purisa, 30));
    // Each pair of file and size is a font of its own, so two files at two sizes make four.
    EXPECT_EQ(FontLibrary::shared().openFontCount(), 4u);
    // The list names file and size together, so the same file at size 30 is closed as well.
    FontLibrary::shared().closeAllBut({{kFreeSans, 20}});
    EXPECT_EQ(FontLibrary::shared().openFontCount(), 1u);
    // The same pointer shows that the font stayed open and was not closed and opened again.
    EXPECT_EQ(FontLibrary::shared().font(kFreeSans, 20), kept);
    TTF_Font* again = FontLibrary::shared().font(purisa, 20);
    ASSERT_TRUE(again);
    // Measuring with the reopened font shows that it can be used, which a pointer that is merely
    // not null would not.
    EXPECT_GT(FontLibrary::shared().lineWidth(again, "\xE0\xB8\x81"), 0);
    EXPECT_TRUE(lines.empty());
}

// A scene change (a language change opens the title again) keeps only the fonts the new scene's labels are
// measured at: the old screen's sizes of the same file and the old language's font go, and the kept one is
// the very font the label was measured with (a label fitted to its text sits between two sizes).
TEST_F(RendererTest, ASceneChangeClosesTheFontsOnlyTheOldScreenUsed) {
    const char* purisa = "/usr/share/fonts/truetype/tlwg/Purisa.ttf";
    FontMetrics::install(std::make_shared<TtfFontMetrics>());
    FontLibrary::shared().clear();
    Ptr<Scene> old = Scene::create();
    Director::shared().runWithScene(old);
    // The step lets the first scene become the running one before the labels are added and the
    // next scene is built.
    Director::shared().step(0);
    old->addChild(Label::create("Touch to start", kFreeSans, 44.16f));
    old->addChild(Label::create("\xE0\xB8\x81", purisa, 30));
    Ptr<Scene> title = Scene::create();
    title->addChild(Label::create("Sentuh untuk mula", kFreeSans, 36.78f));
    // Two sizes of one file and one size of another. The title has not run yet, so making its
    // label was enough to open its font.
    ASSERT_EQ(FontLibrary::shared().openFontCount(), 3u);
    // The title's 36.78 is measured at the whole size 37; this pointer is kept to compare with
    // after the change.
    TTF_Font* measured = FontLibrary::shared().font(kFreeSans, 37);

    Director::shared().replaceScene(title);
    // The replacement takes effect in this step, and the fonts are counted after it.
    Director::shared().step(0);
    ASSERT_EQ(Director::shared().getRunningScene(), title.get());
    EXPECT_EQ(FontLibrary::shared().openFontCount(), 1u);
    EXPECT_EQ(FontLibrary::shared().font(kFreeSans, 37), measured);
    // Had a neighbouring size been kept, asking for 37 would have opened a second font and the
    // count would be 2.
    EXPECT_EQ(FontLibrary::shared().openFontCount(), 1u) << "the label's own size was the one kept";
    EXPECT_TRUE(lines.empty());
}

TEST_F(RendererTest, BadInputDrawsNothingAndLogsOnce) {
    FontMetrics::install(std::make_shared<TtfFontMetrics>());
    const servicestest::TempFolder folder;
    const std::string& dir = folder.path();
    // The unnamed stream is destroyed at the end of the statement, which closes the file and
    // writes it out before anything reads it.
    std::ofstream(dir + "/corrupt.ttf") << "not a font";
    std::ofstream(dir + "/corrupt.png") << "not a picture";
    // Pointing the lookup at the temporary folder makes the corrupt files reachable by their bare
    // names.
    FileUtils::shared().setResourceRoot(dir);
    FileUtils::shared().setSearchPaths({""});
    for (const char* font : {"absent.ttf", "corrupt.ttf"}) {
        // Emptied for each font, so that the single line expected below belongs to this one.
        lines.clear();
        auto label = Label::create("Hello", font, 20);
        label->setPosition(50, 50);
        root->removeAllChildren();
        root->addChild(label);
        renderer->draw(root);
        // The second draw meets the same bad font and must not report it again.
        renderer->draw(root);
        // Fatal on purpose, since the next line reads the first element.
        ASSERT_EQ(lines.size(), 1u) << font;
        EXPECT_NE(lines[0].find(font), std::string::npos);
        EXPECT_TRUE(sameColor(at(50, 50), Color3B::black()));
    }
    lines.clear();
    // A picture that cannot be decoded gives a null sprite and one log line.
    EXPECT_FALSE(Sprite::create("corrupt.png"));
    EXPECT_EQ(lines.size(), 1u);
    lines.clear();
    auto missing = Sprite::createWithSpriteFrameName("nowhere.png");
    root->removeAllChildren();
    // Either a null or a sprite without a picture is accepted here; both must leave the point
    // black.
    if (missing) root->addChild(missing);
    EXPECT_TRUE(sameColor(at(50, 50), Color3B::black()));
    // Counted after the draw, so the line covers making the sprite and drawing it together.
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(RendererTest, TexturesUploadOnceAndAgainWhenTheirPixelsChange) {
    auto texture = quadrants();
    auto sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(50, 50);
    root->addChild(sprite);
    EXPECT_TRUE(sameColor(at(45, 55), kRed));
    EXPECT_EQ(renderer->textureStore().textureCount(), 1u);
    std::vector<uint8_t> blue(20 * 20 * 4);
    // Bytes 2 and 3 of each pixel are blue and alpha; red and green stay 0, which makes the
    // picture opaque blue.
    for (std::size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    ASSERT_TRUE(texture->updatePixels(blue));
    EXPECT_TRUE(sameColor(at(45, 55), kBlue));
    // Still one texture: the new pixels replaced the old ones in the store instead of adding an
    // entry.
    EXPECT_EQ(renderer->textureStore().textureCount(), 1u);
    root->removeAllChildren();
    // The tree, this variable and the texture variable each keep the texture alive, so all of them
    // have to let go before the store can drop its copy.
    sprite = nullptr;
    texture = nullptr;
    AutoreleasePool::drain();  // the frame ends: the removed sprite, the last holder, goes with the store's
                               // copy
    EXPECT_EQ(renderer->textureStore().textureCount(), 0u);
}

}  // namespace

TEST_F(RendererTest, GreyScaleProgramDrawsTheSpriteGrey) {
    Ptr<Sprite> plain = Sprite::createWithTexture(quadrants());
    Ptr<Sprite> grey = Sprite::createWithTexture(quadrants());
    ASSERT_TRUE(plain && grey);
    plain->setPosition(Vec2(20, 50));
    grey->setPosition(Vec2(60, 50));
    grey->setProgramKey("grayscale");
    root->addChild(plain);
    root->addChild(grey);
    // Top-left quadrant is red: the plain sprite keeps it, the grey one shows equal channels.
    EXPECT_TRUE(sameColor(at(15, 55), kRed));
    // The grey sprite spans 50..70 across, so (55, 55) falls in its red quadrant, like the probe
    // on the plain one.
    Color3B c = at(55, 55);
    EXPECT_EQ(c.r, c.g);
    EXPECT_EQ(c.g, c.b);
    // The bounds rule out black and full white, which would also have equal channels.
    EXPECT_GT(c.r, 30);
    EXPECT_LT(c.r, 200);
}

TEST_F(RendererTest, ProgramWithoutSoftwareLookDrawsThePlainTexture) {
    Ptr<Sprite> sprite = Sprite::createWithTexture(quadrants());
    ASSERT_TRUE(sprite);
    sprite->setPosition(Vec2(50, 50));
    sprite->setProgramKey("no_software_look");
    root->addChild(sprite);
    EXPECT_TRUE(sameColor(at(45, 55), kRed));
    EXPECT_TRUE(sameColor(at(55, 45), kWhite));
    // One entry means that no second, altered copy of the texture was made for the program.
    EXPECT_EQ(renderer->textureStore().textureCount(), 1u);
}

namespace {

TEST_F(RendererTest, UntexturedPiecesBlendByTheirOpacity) {
    auto under = rect(100, 100, kWhite);
    under->setAnchorPoint(Vec2(0, 0));
    root->addChild(under);
    auto veil = rect(50, 100, Color3B::black());  // a translucent dark band over the left half
    veil->setAnchorPoint(Vec2(0, 0));
    // Black at 128 of 255 leaves 127/255 of the white beneath, hence 127 in each channel.
    veil->setOpacity(128);
    root->addChild(veil);
    // Both ends are the same, so the gradient is an even veil over the right half and must match
    // the plain rectangle on the left.
    auto shade = GradientLayer::create(Color4B(0, 0, 0, 128), Color4B(0, 0, 0, 128));
    shade->setContentSize(Size(50, 100));
    shade->setPosition(50, 0);
    root->addChild(shade);
    EXPECT_TRUE(sameColor(at(25, 50), Color3B(127, 127, 127), 3));
    EXPECT_TRUE(sameColor(at(75, 50), Color3B(127, 127, 127), 3));
}

}  // namespace

namespace {

TEST_F(RendererTest, AGradientOverACopiedPictureLetsItShowThrough) {
    // Set before the first draw, so that both probes are taken with the copy path on.
    renderer->setCopyPathEnabled(true);
    Ptr<Sprite> picture = Sprite::createWithTexture(quadrants());
    // 20 points times 5 fill the target, and the white quadrant takes the lower right, where both
    // probes lie.
    picture->setScale(5);
    picture->setPosition(50, 50);
    root->addChild(picture);
    auto shade = GradientLayer::create(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 0));  // opaque at the top only
    shade->setContentSize(Size(100, 100));
    root->addChild(shade);
    // At a quarter of the height the shade is about a quarter opaque, which leaves 0.75 * 255 =
    // 191 of the white.
    EXPECT_TRUE(sameColor(at(75, 25), Color3B(191, 191, 191), 8))
        << "a quarter up: three quarters of the picture";
    EXPECT_TRUE(sameColor(at(75, 1), kWhite, 8)) << "the bottom is clear";
}

}  // namespace

namespace {

using namespace engine;

// Adds nothing to the fixture; it gives its tests a suite name of their own.
class FilteringTest : public RendererTest {};

TEST_F(FilteringTest, AScaledUpPictureIsFilteredInsteadOfShowingBlocks) {
    // A 2x2 picture, black and white in a checker, drawn 40 times larger: linear filtering blends the cells
    // where they meet instead of showing hard blocks.
    std::vector<uint8_t> px(2 * 2 * 4, 255);
    // Pixels 0 and 3 are the top left and bottom right cells. Their alpha byte stays 255, so they
    // are opaque black and not holes.
    for (int i : {0, 3}) px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 0;
    Ptr<Texture> checker = Texture::createWithPixels(px, 2, 2, 1, "checker");
    Ptr<Sprite> sprite = Sprite::createWithTexture(checker);
    ASSERT_TRUE(sprite);
    sprite->setPosition(50, 50);
    sprite->setScale(40);
    root->addChild(sprite);
    auto isGrey = [](const Color3B& c) { return c.r > 40 && c.r < 215; };
    int grey = 0;
    // The picture spans 10..90 with cells of 40, so this row crosses from the middle of the lower
    // left, white cell to that of the black one beside it, meeting the border at 50.
    for (int x = 31; x < 70; ++x) grey += isGrey(at(x, 40)) ? 1 : 0;
    EXPECT_GE(grey, 6) << "the edge between two cells is a blend";
    // The cell's middle is at (30, 30); two points off it the blend with the neighbours has
    // already begun, hence the wide tolerance.
    EXPECT_TRUE(sameColor(at(32, 32), Color3B(255, 255, 255), 40)) << "a cell's middle keeps its colour";
}

}  // namespace
