// Unskewed sprites drawn with SDL's copy path look like the same sprites drawn as geometry, keep the
// drawing order and the clip, and skewed ones stay geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/CopyPlacement.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace {

using namespace engine;

constexpr int kSide = 100;

// A picture of w x h pixels in four colour quadrants (red top-left, green top-right, blue bottom-left,
// white bottom-right) with a yellow 2-pixel bar along its top edge, so every turn and mirror shows.
Color3B pictureColor(int u, int v, int w, int h) {
    if (v < 2) return Color3B(255, 255, 0);
    if (v < h / 2) return u < w / 2 ? Color3B(255, 0, 0) : Color3B(0, 255, 0);
    return u < w / 2 ? Color3B(0, 0, 255) : Color3B(255, 255, 255);
}

void put(std::vector<uint8_t>& px, int stride, int x, int y, const Color3B& c) {
    uint8_t* p = &px[(y * stride + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
}

Ptr<Texture> uprightPicture(int w, int h) {
    std::vector<uint8_t> px(std::size_t(w * h * 4));
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) put(px, w, u, v, pictureColor(u, v, w, h));
    return Texture::createWithPixels(px, w, h, 1, "copy-upright");
}

// The w x h picture stored a quarter turn clockwise at (left, top) of a larger grey texture: region
// (left, top, h, w), the picture's top-left in the region's top-right.
Ptr<Texture> turnedAtlas(int w, int h, int left, int top) {
    const int tw = left + h + 3, th = top + w + 5;
    std::vector<uint8_t> px(std::size_t(tw * th * 4));
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) put(px, tw, x, y, Color3B(90, 90, 90));
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u) put(px, tw, left + (h - 1 - v), top + u, pictureColor(u, v, w, h));
    return Texture::createWithPixels(px, tw, th, 1, "copy-turned");
}

class CopyPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::shared().resetForTests();
        target = OffscreenTarget::create(kSide, kSide);
        ASSERT_TRUE(target);
        renderer.reset(new Renderer(target->renderer()));
        renderer->setDesignScale(1, 1);
        // SDL's software triangles sample the nearest pixel whatever the mode: the two paths match pixel
        // for pixel only without filtering.
        renderer->textureStore().setLinearFiltering(false);
        root = Node::create();
        // A grey ground, so half-transparent pictures blend with something.
        root->addChild(ColorLayer::create(Color4B(60, 60, 60, 255), kSide, kSide), -10);
    }

    std::vector<Color3B> drawWith(bool copyPath) {
        renderer->setCopyPathEnabled(copyPath);
        renderer->draw(root);
        SDL_Surface* s = target->surface();
        std::vector<Color3B> out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t r, g, b, a;
                SDL_GetRGBA(static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b,
                            &a);
                out.push_back(Color3B(r, g, b));
            }
        return out;
    }

    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Renderer> renderer;
    Ptr<Node> root;
};

bool near(const Color3B& a, const Color3B& b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The two pictures agree but at edges: a pixel that differs must find its colour within two pixels in the
// other picture, and such pixels are few. Geometry itself lands up to half a pixel off on turned quads
// and a copy is placed to the nearest whole pixel, so edges may move by a pixel or so either way.
// Returns how many pixels differ at all.
int compareAllowingEdges(const std::vector<Color3B>& copy, const std::vector<Color3B>& geometry,
                         int maxEdgePixels) {
    constexpr int kReach = 2;
    int differing = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Color3B& c = copy[std::size_t(y * kSide + x)];
            const Color3B& g = geometry[std::size_t(y * kSide + x)];
            if (near(c, g)) continue;
            ++differing;
            bool cFound = false, gFound = false;
            for (int dy = -kReach; dy <= kReach; ++dy)
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
                    cFound = cFound || near(c, geometry[std::size_t(ny * kSide + nx)]);
                    gFound = gFound || near(g, copy[std::size_t(ny * kSide + nx)]);
                }
            EXPECT_TRUE(cFound && gFound)
                << "pixel " << x << "," << y << " copy (" << int(c.r) << "," << int(c.g) << "," << int(c.b)
                << ") geometry (" << int(g.r) << "," << int(g.g) << "," << int(g.b) << ")";
        }
    EXPECT_LE(differing, maxEdgePixels);
    return differing;
}

struct Case {
    const char* name;
    std::function<Ptr<Node>()> make;  // the node to add under the root
    unsigned copies;                  // sprites the copy path must take
    float width, height;              // the picture's size in the frame
};

Ptr<Node> turnedScaledTintedHalfClear() {
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setPosition(50, 50);
    s->setRotation(33);
    s->setScaleX(2.2f);
    s->setScaleY(1.6f);
    s->setColor(Color3B(255, 140, 60));
    s->setOpacity(128);
    return s;
}

Ptr<Node> flippedAlongX() {
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setPosition(50, 50);
    s->setScale(2);
    s->setFlipX(true);
    return s;
}

Ptr<Node> flippedAlongYAndTurned() {
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setPosition(50, 50);
    s->setScale(2);
    s->setRotation(120);
    s->setFlipY(true);
    return s;
}

Ptr<Node> mirroredByNegativeScale() {
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setPosition(50, 50);
    s->setScaleX(-2);
    s->setScaleY(1.5f);
    s->setRotation(-20);
    return s;
}

Ptr<Node> turnedAtlasFrame() {
    auto frame =
        SpriteFrame::create(turnedAtlas(24, 16, 5, 3), Rect(5, 3, 24, 16), true, Vec2(0, 0), Size(24, 16));
    auto s = Sprite::createWithSpriteFrame(frame);
    s->setPosition(50, 50);
    s->setScale(1.5f);
    s->setRotation(200);
    s->setColor(Color3B(200, 255, 255));
    return s;
}

// A parent stretched along x with a turned child: the child's picture is a parallelogram.
Ptr<Node> skewedByParent() {
    auto parent = Node::create();
    parent->setPosition(50, 50);
    parent->setScaleX(2.5f);
    parent->setScaleY(1);
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setRotation(30);
    parent->addChild(s);
    return parent;
}

Ptr<Node> farLargerThanTheFrame() {
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setPosition(50, 50);
    s->setScale(40);
    s->setRotation(10);
    return s;
}

TEST_F(CopyPathTest, CopiesLookLikeGeometry) {
    const Case cases[] = {
        {"turned, scaled, tinted and half clear", turnedScaledTintedHalfClear, 1, 24 * 2.2f, 16 * 1.6f},
        {"flipped along x", flippedAlongX, 1, 48, 32},
        {"flipped along y and turned", flippedAlongYAndTurned, 1, 48, 32},
        {"mirrored by a negative scale", mirroredByNegativeScale, 1, 48, 24},
        {"turned atlas frame", turnedAtlasFrame, 1, 36, 24},
        {"skewed by its parent", skewedByParent, 0, 60, 16},
        {"far larger than the frame", farLargerThanTheFrame, 0, 960, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = c.make();
        root->addChild(node);
        auto geometry = drawWith(false);
        EXPECT_EQ(renderer->lastFrameStats().copies, 0u);
        auto copy = drawWith(true);
        EXPECT_EQ(renderer->lastFrameStats().copies, c.copies);
        // Something was drawn: the picture is not just the ground.
        int lit = 0;
        for (const Color3B& p : geometry) lit += !near(p, Color3B(60, 60, 60));
        EXPECT_GT(lit, 400);
        // Edges in the picture: its outline, the two lines between the quadrants and the bar's lower edge.
        const int edgeLength = int(4 * c.width + 3 * c.height);
        int differing = compareAllowingEdges(copy, geometry, edgeLength);
        if (c.copies == 0) {
            EXPECT_EQ(differing, 0);
        }
        root->removeChild(node);
    }
}

TEST_F(CopyPathTest, TurnedAtlasFrameCopiesPixelForPixel) {
    // Upright at three times its size: every frame pixel shows the picture pixel it covers.
    auto frame =
        SpriteFrame::create(turnedAtlas(24, 16, 5, 3), Rect(5, 3, 24, 16), true, Vec2(0, 0), Size(24, 16));
    auto s = Sprite::createWithSpriteFrame(frame);
    s->setPosition(50, 50);
    s->setScale(3);
    root->addChild(s);
    auto copy = drawWith(true);
    EXPECT_EQ(renderer->lastFrameStats().copies, 1u);
    const int left = 50 - 36, top = 50 - 24;  // 72 x 48 around the centre, rows top first
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x >= left && x < left + 72 && y >= top && y < top + 48;
            const Color3B want =
                inside ? pictureColor((x - left) / 3, (y - top) / 3, 24, 16) : Color3B(60, 60, 60);
            wrong += !near(copy[std::size_t(y * kSide + x)], want, 0);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CopyPathTest, CopyKeepsTheTextureModsAndTheDrawingOrder) {
    // Geometry below, a copied sprite, geometry above: the upper rectangle covers the sprite's centre and
    // the sprite covers the lower rectangle.
    auto below = Sprite::createColorRect(Size(80, 10), Color3B(0, 0, 255));
    below->setPosition(50, 30);
    auto texture = uprightPicture(20, 20);
    auto sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(50, 30);
    sprite->setScale(2);
    sprite->setRotation(10);
    sprite->setColor(Color3B(128, 128, 128));
    sprite->setOpacity(200);
    auto above = Sprite::createColorRect(Size(6, 6), Color3B(255, 0, 255));
    above->setPosition(50, 30);
    root->addChild(below, 1);
    root->addChild(sprite, 2);
    root->addChild(above, 3);
    auto copy = drawWith(true);
    EXPECT_EQ(renderer->lastFrameStats().copies, 1u);
    auto pixel = [&](int x, int y) { return copy[std::size_t((kSide - 1 - y) * kSide + x)]; };
    EXPECT_TRUE(near(pixel(50, 30), Color3B(255, 0, 255)));
    const Color3B onSprite = pixel(42, 33);  // inside the sprite and the lower bar
    EXPECT_LT(onSprite.b, 200) << "the sprite must cover the bar";
    EXPECT_TRUE(near(pixel(12, 30), Color3B(0, 0, 255)));  // the bar beyond the sprite
    // The texture's own colour and alpha mod are what they were.
    SDL_Texture* sdl = renderer->textureStore().texture(texture.get());
    Uint8 r, g, b, a;
    SDL_GetTextureColorMod(sdl, &r, &g, &b);
    SDL_GetTextureAlphaMod(sdl, &a);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(a, 255);
}

TEST_F(CopyPathTest, CopiesStayInsideTheClip) {
    auto stencil = Sprite::createColorRect(Size(30, 100), Color3B::white());
    stencil->setAnchorPoint(Vec2(0, 0));
    stencil->setPosition(35, 0);  // columns 35..65
    auto clip = ClippingNode::create(stencil);
    auto s = Sprite::createWithTexture(uprightPicture(24, 16));
    s->setPosition(50, 50);
    s->setScale(3);
    s->setRotation(15);
    clip->addChild(s);
    root->addChild(clip);
    auto copy = drawWith(true);
    EXPECT_EQ(renderer->lastFrameStats().copies, 1u);
    for (int y = 0; y < kSide; ++y)
        for (int x : {0, 20, 34, 66, 80, 99})
            ASSERT_TRUE(near(copy[std::size_t(y * kSide + x)], Color3B(60, 60, 60))) << x << "," << y;
    compareAllowingEdges(copy, drawWith(false), 160);
}

TEST(CopyPlacementTest, RefusesWhatACopyCannotDraw) {
    struct Refusal {
        const char* name;
        SDL_FPoint frame[3];
        SDL_FPoint texel[3];
    };
    const Refusal refusals[] = {
        {"skewed", {{10, 40}, {40, 40}, {20, 10}}, {{0, 20}, {20, 20}, {0, 0}}},
        {"half-pixel source", {{10, 40}, {40, 40}, {10, 10}}, {{0.5f, 20}, {20.5f, 20}, {0.5f, 0}}},
        {"texture edges not along its axes", {{10, 40}, {40, 40}, {10, 10}}, {{0, 20}, {20, 25}, {0, 0}}},
        {"thinner than a pixel", {{10, 40}, {40, 40}, {10, 39.8f}}, {{0, 20}, {20, 20}, {0, 0}}},
    };
    for (const Refusal& r : refusals) {
        CopyPlacement place;
        EXPECT_FALSE(placeAsCopy(r.frame, r.texel, true, &place)) << r.name;
    }
    // A picture turned a quarter clockwise: bottom-left at the top-left of the frame box, bottom edge down.
    const SDL_FPoint frame[3] = {{10, 10}, {10, 50}, {30, 10}};
    const SDL_FPoint texel[3] = {{2, 23}, {22, 23}, {2, 13}};
    CopyPlacement place;
    ASSERT_TRUE(placeAsCopy(frame, texel, true, &place));
    EXPECT_EQ(place.source.x, 2);
    EXPECT_EQ(place.source.y, 13);
    EXPECT_EQ(place.source.w, 20);
    EXPECT_EQ(place.source.h, 10);
    EXPECT_DOUBLE_EQ(place.angle, 90);
    EXPECT_EQ(place.flip, SDL_FLIP_NONE);
    // Turned about its centre (20, 30), the 40x20 destination is the upright box around it.
    EXPECT_FLOAT_EQ(place.destination.x, 0);
    EXPECT_FLOAT_EQ(place.destination.y, 20);
    EXPECT_FLOAT_EQ(place.destination.w, 40);
    EXPECT_FLOAT_EQ(place.destination.h, 20);
}

}  // namespace
