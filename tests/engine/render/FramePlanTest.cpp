// Plans of a frame: what repeats is recognised, what changed is found, and a frame drawn only where it
// changed is the frame drawn whole.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/Texture.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace {

using namespace engine;

// Red grows by 16 per column and green by 16 per row, so a shifted texel shows. Texels whose index
// divides by 3 are half clear; as 16 leaves 1 when divided by 3, they run in diagonals. Blending
// them twice over old pixels would change the result.
Ptr<Texture> stripes() {
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int i = 0; i < 16 * 16; ++i) {
        px[std::size_t(i) * 4] = uint8_t((i % 16) * 16);
        px[std::size_t(i) * 4 + 1] = uint8_t((i / 16) * 16);
        px[std::size_t(i) * 4 + 2] = 128;
        px[std::size_t(i) * 4 + 3] = i % 3 ? 255 : 128;
    }
    return Texture::createWithPixels(px, 16, 16, 1, "stripes");
}

// Two renderers of equal size draw one shared scene: the first may draw only a region, the second
// gives the whole frame to compare with.
class FramePlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::shared().resetForTests();
        for (int k = 0; k < 2; ++k) {
            targets[k] = OffscreenTarget::create(120, 90);
            ASSERT_TRUE(targets[k]);
            renderers[k].reset(new Renderer(targets[k]->renderer()));
            renderers[k]->setDesignScale(1, 1);
        }
        root = Node::create();
        // Centres step by (20, 12) while the rectangles are 30x20, so neighbours overlap:
        // redrawing one sprite's area must also redraw parts of those under and over it, in order.
        for (int i = 0; i < 5; ++i) {
            Ptr<Sprite> s = i % 2 ? Sprite::createWithTexture(stripes())
                                  : Sprite::createColorRect(Size(30, 20), Color3B(40 * i, 200, 90));
            s->setPosition(Vec2(15 + 20 * i, 20 + 12 * i));
            root->addChild(s);
            sprites.push_back(s);
        }
    }
    // Rows are compared one by one over their w * 4 bytes, as a pitch may hold padding whose bytes
    // mean nothing.
    bool samePixels() {
        SDL_Surface* a = targets[0]->surface();
        SDL_Surface* b = targets[1]->surface();
        for (int y = 0; y < a->h; ++y)
            if (std::memcmp(static_cast<uint8_t*>(a->pixels) + y * a->pitch,
                            static_cast<uint8_t*>(b->pixels) + y * b->pitch, std::size_t(a->w) * 4) != 0)
                return false;
        return true;
    }

    std::unique_ptr<OffscreenTarget> targets[2];
    std::unique_ptr<Renderer> renderers[2];
    Ptr<Node> root;
    std::vector<Ptr<Sprite>> sprites;
};

TEST_F(FramePlanTest, AnUnchangedSceneHasTheSameSignatureAndAChangeAnother) {
    Renderer& r = *renderers[0];
    const uint64_t first = r.signature(root.get());
    EXPECT_EQ(r.signature(root.get()), first);
    sprites[2]->setOpacity(200);
    EXPECT_NE(r.signature(root.get()), first);
    // Going back to the old opacity must bring back the old signature: it depends on what would be
    // drawn, not on how often a node was touched.
    sprites[2]->setOpacity(255);
    EXPECT_EQ(r.signature(root.get()), first);
    sprites[3]->setPosition(sprites[3]->getPosition() + Vec2(3, 0));
    EXPECT_NE(r.signature(root.get()), first);
}

TEST_F(FramePlanTest, DrawingOnlyTheChangedRegionGivesTheWholeFrame) {
    // Each change, drawn in part on one target and whole on the other, must leave the same pixels.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"fade", [&] { sprites[1]->setOpacity(90); }},
        {"move", [&] { sprites[2]->setPosition(sprites[2]->getPosition() + Vec2(7, -3)); }},
        {"turn", [&] { sprites[3]->setRotation(30); }},
        {"tint", [&] { sprites[4]->setColor(Color3B(255, 0, 0)); }},
        {"hide", [&] { sprites[0]->setVisible(false); }},
        {"show", [&] { sprites[0]->setVisible(true); }},
    };
    // `shown` must describe what the first target holds now, so that target starts with a whole
    // frame of the same plan.
    Renderer::Plan shown, next;
    renderers[0]->plan(root.get(), &shown);
    renderers[0]->draw(root.get());
    for (const Change& change : changes) {
        change.apply();
        renderers[0]->plan(root.get(), &next);
        SDL_Rect region;
        // False means that no region can be given, and the whole frame is drawn instead.
        if (Renderer::changedRegion(shown, next, &region)) {
            EXPECT_GT(region.w * region.h, 0) << change.what;
            EXPECT_LT(region.w * region.h, 120 * 90) << change.what << ": the region is the whole frame";
            // Pixels outside the region stay from earlier rounds, so a region too small leaves
            // stale pixels that the comparison finds.
            renderers[0]->draw(root.get(), &region);
        } else {
            renderers[0]->draw(root.get());
        }
        renderers[1]->draw(root.get());
        EXPECT_TRUE(samePixels()) << change.what;
        // The plan just drawn becomes the base for the next change.
        std::swap(shown, next);
    }
}

TEST_F(FramePlanTest, NothingChangedMeansAnEmptyRegion) {
    Renderer::Plan a, b;
    renderers[0]->plan(root.get(), &a);
    renderers[0]->plan(root.get(), &b);
    SDL_Rect region;
    // No change is a true result with an empty region, distinct from false, which asks for a whole
    // draw.
    ASSERT_TRUE(Renderer::changedRegion(a, b, &region));
    EXPECT_EQ(region.w * region.h, 0);
}

TEST(Letterbox, FitsTheFrameCentredWithBars) {
    struct Case {
        int fw, fh, ow, oh;
        SDL_Rect expected;
    };
    // The smaller of the two ratios sets the scale: 1024x800 in 800x500 gives min(0.78, 0.625), so
    // 640x500 with bars of (800 - 640) / 2 = 80 at the sides.
    for (const Case& c :
         {Case{1024, 800, 800, 500, {80, 0, 640, 500}}, Case{1024, 800, 1024, 800, {0, 0, 1024, 800}},
          Case{1024, 800, 1024, 1000, {0, 100, 1024, 800}}, Case{1280, 720, 640, 720, {0, 180, 640, 360}},
          Case{1024, 800, 0, 500, {0, 0, 0, 0}}}) {
        const SDL_Rect r = letterboxRect(c.fw, c.fh, c.ow, c.oh);
        // For an output without width only the zero width counts; the other fields may hold
        // anything.
        EXPECT_TRUE(SDL_RectEquals(&r, &c.expected) || (r.w == 0 && c.expected.w == 0))
            << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh << ": " << r.x << "," << r.y << " " << r.w
            << "x" << r.h;
    }
}

}  // namespace
