/*
 * Paints a small sprite atlas in memory and builds a layer from it that shows sprites, actions,
 * clipping, wrapped text, a menu, an armature and an edit box. The painted pixels become one
 * texture, its regions are registered as named frames, and the armature's displays refer to those
 * names. The layer's init therefore loads the atlas before it creates its first sprite. After that
 * the only state the layer changes itself is the tap count, which the button's callback writes
 * into a label.
 */
#include "desktop/sample/SampleScene.h"

#include <cmath>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/ColorLayer.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"

namespace desktop {

using namespace engine;

namespace {

// A tiny canvas for painting the atlas: straight RGBA, rows top first.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    // The zero fill makes each pixel transparent until a shape covers it.
    Canvas(int width, int height) : w(width), h(height), px(std::size_t(width) * height * 4, 0) {}
    void put(int x, int y, Color4B c) {
        // Shapes may reach past the canvas; those pixels are dropped instead of written out of
        // bounds.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
        // The pixel is replaced, not blended, so a shape's half-transparent edge drawn over
        // another shape would cut into it.
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    // A filled shape with a dark outline: inside(x, y) gives the signed distance (negative inside).
    template <class Distance>
    void shape(int x0, int y0, int x1, int y1, Color4B fill, Distance distance) {
        const Color4B outline(40, 30, 60, 255);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The distance is measured at the pixel's centre, hence the added half.
                float d = distance(float(x) + 0.5f, float(y) + 0.5f);
                if (d > 0.5f) continue;
                // From the edge inwards, the first 2.5 pixels take the outline colour and the rest
                // the fill.
                Color4B c = d > -2.5f ? outline : fill;
                // Coverage falls from full at -0.5 to none at 0.5, which smooths the edge: a
                // distance of 0.25 gives 255 * 0.25, so alpha 63.
                if (d > -0.5f) c.a = uint8_t(255 * (0.5f - d));
                put(x, y, c);
            }
    }
    void circle(int cx, int cy, int r, Color4B fill) {
        // The box is one pixel larger than the radius on each side, so the smoothed edge is not
        // cut off.
        shape(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, fill,
              [=](float x, float y) { return std::hypot(x - cx, y - cy) - float(r); });
    }
    void roundRect(int x, int y, int rw, int rh, int radius, Color4B fill) {
        shape(x, y, x + rw, y + rh, fill, [=](float px_, float py) {
            // The corner centres form an inner rectangle, and qx and qy say how far the point lies
            // outside it on each axis. Beyond a corner the hypot term rounds the shape; inside,
            // the min term keeps the distance negative. On a straight side the outermost pixel
            // centre gives exactly -0.5, so that side is fully opaque.
            float qx = std::fabs(px_ - (x + rw / 2.0f)) - (rw / 2.0f - radius);
            float qy = std::fabs(py - (y + rh / 2.0f)) - (rh / 2.0f - radius);
            return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
                   radius;
        });
    }
    void star(int cx, int cy, int r, Color4B fill) {
        shape(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1, fill, [=](float x, float y) {
            float a = std::atan2(y - cy, x - cx), d = std::hypot(x - cx, y - cy);
            // The edge runs from r at the five tips to 0.24 * r in the notches, so 30 and 7.2 for
            // the atlas's star. The result is the distance along the ray from the centre, not to
            // the nearest edge.
            float edge = float(r) * (0.62f + 0.38f * std::cos(5 * a));  // a soft five-pointed star
            return d - edge;
        });
    }
};

// Arm and head are children of the body, so they follow its bounce. Each movement track ends on
// the values it began with, so the loop does not jump. At 30 frames a second the 40 frames last
// about 1.33 seconds, and the head shows its blink display from frame 34 to 38.
const char* kArmatureJson = R"({
  "version": 1, "frameRate": 30,
  "armatures": [{
    "name": "sample_waver",
    "bones": [
      {"name": "body", "parent": "", "z": 0, "displays": ["sample_body.png"]},
      {"name": "arm", "parent": "body", "z": 1, "x": 34, "y": 20, "displays": ["sample_arm.png"]},
      {"name": "head", "parent": "body", "z": 2, "x": 0, "y": 58, "displays": ["sample_head.png", "sample_head_blink.png"]}
    ],
    "movements": [
      {"name": "wave", "duration": 40, "loop": true, "tracks": {
        "arm": [{"frame": 0, "rotation": -30}, {"frame": 20, "rotation": 40}, {"frame": 40, "rotation": -30}],
        "body": [{"frame": 0, "y": 0}, {"frame": 20, "y": 10, "scaleY": 1.05}, {"frame": 40, "y": 0}],
        "head": [{"frame": 0, "display": 0}, {"frame": 34, "display": 1}, {"frame": 38, "display": 0}]
      }}
    ]
  }]
})";

// Prefers the game's own font when it is there; the system path is returned without checking that
// it exists.
std::string fontOr(const char* resource, const char* system) {
    return FileUtils::shared().isFileExist(resource) ? resource : system;
}

}  // namespace

void loadSampleAtlas() {
    // The star stands for the whole atlas: once it is registered, later calls neither repaint the
    // pixels nor add the armature again.
    if (SpriteFrameCache::shared().findSpriteFrame("sample_star.png")) return;
    Canvas c(256, 256);
    c.star(32, 32, 30, Color4B(255, 214, 60, 255));                 // sample_star    (0,0,64,64)
    c.roundRect(66, 2, 92, 44, 14, Color4B(90, 200, 110, 255));     // sample_button  (64,0,96,48)
    c.roundRect(162, 2, 92, 44, 14, Color4B(50, 140, 70, 255));     // sample_button_pressed (160,0,96,48)
    c.roundRect(2, 66, 252, 28, 12, Color4B(240, 90, 80, 255));     // sample_bar     (0,64,256,32)
    c.roundRect(2, 98, 60, 60, 16, Color4B(250, 250, 245, 255));    // sample_panel   (0,96,64,64)
    c.roundRect(68, 98, 56, 72, 20, Color4B(120, 160, 250, 255));   // sample_body    (64,96,64,80)
    c.roundRect(130, 104, 44, 16, 8, Color4B(250, 190, 150, 255));  // sample_arm     (128,96,48,32)
    c.circle(208, 120, 22, Color4B(250, 200, 160, 255));            // sample_head    (176,96,64,48)
    // An eye of radius 3 is painted in the outline's colour, so it comes out as one dark dot. It
    // must follow the head, which would otherwise paint over it.
    c.circle(200, 114, 3, Color4B(40, 30, 60, 255));
    c.circle(216, 114, 3, Color4B(40, 30, 60, 255));
    c.circle(208, 168, 22, Color4B(250, 200, 160, 255));  // sample_head_blink (176,144,64,48)
    // A bar 3 pixels high is never deeper than the outline, so the closed eyes are all outline
    // colour.
    c.roundRect(194, 162, 12, 3, 1, Color4B(40, 30, 60, 255));
    c.roundRect(210, 162, 12, 3, 1, Color4B(40, 30, 60, 255));
    // sample_gem: an upright 40x60 gem stored a quarter turn clockwise in the region (0,176,60,40).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Stored (0, 0) takes the picture's (0, 59), its bottom left corner, which a clockwise
            // quarter turn moves to the top left.
            int u = y, v = 59 - x;  // stored (x, y) shows the picture's (u, v)
            // The sum reaches 1 on the border of a diamond centred on (20, 30); pixels beyond it
            // stay transparent.
            float d = std::fabs(float(u) - 20) / 20 + std::fabs(float(v) - 30) / 30;
            if (d > 1) continue;
            Color4B col = d > 0.86f ? Color4B(40, 30, 60, 255)
                                    : (v < 30 ? Color4B(120, 230, 255, 255) : Color4B(60, 150, 220, 255));
            c.put(x, 176 + y, col);
        }
    auto texture = Texture::createWithPixels(c.px, c.w, c.h, 1, "sample-atlas");
    if (!texture) return;
    // These rectangles must match the places painted above; moving a shape means changing both.
    // The gem gives its upright size, 40 by 60, though it covers 60 by 40 pixels in the texture.
    struct Entry {
        const char* name;
        Rect rect;
        bool rotated;
    } entries[] = {{"sample_star.png", Rect(0, 0, 64, 64), false},
                   {"sample_button.png", Rect(64, 0, 96, 48), false},
                   {"sample_button_pressed.png", Rect(160, 0, 96, 48), false},
                   {"sample_bar.png", Rect(0, 64, 256, 32), false},
                   {"sample_panel.png", Rect(0, 96, 64, 64), false},
                   {"sample_body.png", Rect(64, 96, 64, 80), false},
                   {"sample_arm.png", Rect(128, 96, 48, 32), false},
                   {"sample_head.png", Rect(176, 96, 64, 48), false},
                   {"sample_head_blink.png", Rect(176, 144, 64, 48), false},
                   {"sample_gem.png", Rect(0, 176, 40, 60), true}};
    for (const Entry& e : entries) {
        auto frame = SpriteFrame::create(texture, e.rect, e.rotated, Vec2(0, 0), e.rect.size);
        if (frame) SpriteFrameCache::shared().addSpriteFrame(frame, e.name);
    }
    // The bones' displays use the frame names added just above.
    ArmatureDataManager::shared().addArmatureJson(kArmatureJson, "sample armature");
}

Ptr<Scene> SampleLayer::scene() {
    auto scene = Scene::create();
    auto layer = makeRef<SampleLayer>();
    // The caller gets null when either object could not be made.
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

bool SampleLayer::init() {
    if (!Layer::init()) return false;
    // The sprites below are created by frame name, so the frames have to be registered first.
    loadSampleAtlas();
    const Size size = Director::shared().getVisibleSize();
    const std::string thaiFont = fontOr("fonts/bradybun.ttf", "/usr/share/fonts/truetype/tlwg/Purisa.ttf");
    const std::string vietFont =
        fontOr("fonts/FreeSans.ttf", "/usr/share/fonts/truetype/freefont/FreeSans.ttf");

    auto sky = GradientLayer::create(Color4B(110, 190, 255, 255), Color4B(255, 240, 200, 255));
    sky->changeWidthAndHeight(size.width, size.height);
    // The negative order keeps the sky behind everything added later.
    addChild(sky, -10);

    auto title = Label::create("Engine sample", vietFont, 44);
    title->setColor(Color3B(40, 30, 60));
    title->setPosition(size.width / 2, size.height - 50);
    addChild(title);

    // Sprites from the atlas, one stored rotated.
    for (int i = 0; i < 3; ++i) {
        auto star = Sprite::createWithSpriteFrameName("sample_star.png");
        // The stars stand at x 90, 170 and 250, with scales 0.8, 1.0 and 1.2.
        star->setPosition(90 + 80 * i, size.height - 140);
        star->setScale(0.8f + 0.2f * i);
        addChild(star);
    }
    auto gem = Sprite::createWithSpriteFrameName("sample_gem.png");
    gem->setPosition(360, size.height - 140);
    addChild(gem);

    // A rotating, tinted sprite.
    auto spinner = Sprite::createWithSpriteFrameName("sample_star.png");
    spinner->setPosition(500, size.height - 140);
    spinner->setScale(1.4f);
    spinner->setColor(Color3B(255, 110, 200));
    spinner->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    addChild(spinner);

    // A bar clipped to 60 % of its length, like a progress bar.
    auto barBack = Sprite::createWithSpriteFrameName("sample_bar.png");
    barBack->setColor(Color3B(90, 90, 110));
    barBack->setOpacity(120);
    // Anchoring at the left edge lets the back, the stencil and the bar share x 620, so the
    // clipped bar covers the back exactly from its start.
    barBack->setAnchorPoint(Vec2(0, 0.5f));
    barBack->setPosition(620, size.height - 140);
    addChild(barBack);
    // 256 is the bar's full length, so 153.6 of it shows. The height of 40 exceeds the bar's 32,
    // so only the length is clipped.
    auto stencil = Sprite::createColorRect(Size(256 * 0.6f, 40));
    stencil->setAnchorPoint(Vec2(0, 0.5f));
    stencil->setPosition(620, size.height - 140);
    // The clipping node itself is not moved, so stencil and bar keep the layer's coordinates.
    auto clip = ClippingNode::create(stencil);
    auto bar = Sprite::createWithSpriteFrameName("sample_bar.png");
    bar->setAnchorPoint(Vec2(0, 0.5f));
    bar->setPosition(620, size.height - 140);
    clip->addChild(bar);
    addChild(clip);
    auto barLabel = Label::create("60%", vietFont, 22);
    // 748 is the middle of the bar, 620 + 128; the higher order draws the text over it.
    barLabel->setPosition(748, size.height - 140);
    addChild(barLabel, 1);

    // Thai and Vietnamese text, the Thai one wrapped in a box, the Vietnamese one with a soft shadow.
    auto thai = Label::create("สวัสดีครับ ยินดีต้อนรับสู่เกม ผู้พิทักษ์บ้านที่กล้าหาญ", thaiFont, 34, Size(440, 0),
                              TextHAlignment::Left);
    thai->setColor(Color3B(120, 20, 80));
    // With the top left corner fixed, further wrapped lines grow downwards.
    thai->setAnchorPoint(Vec2(0, 1));
    thai->setPosition(60, size.height - 220);
    addChild(thai);
    auto viet = Label::create("Xin chào! Tiếng Việt có dấu: ắ ệ ữ ỗ ợ", vietFont, 32, Size(440, 0),
                              TextHAlignment::Left);
    viet->setColor(Color3B(255, 255, 255));
    viet->enableShadow(Vec2(3, -3), 0.6f, 3);
    viet->setAnchorPoint(Vec2(0, 1));
    // The Thai box ends at 60 + 440 = 500, which leaves a gap of 40 between the two texts.
    viet->setPosition(540, size.height - 220);
    addChild(viet);

    // A menu whose button counts taps into a label.
    auto taps = Label::create("Taps: 0", vietFont, 30);
    taps->setColor(Color3B(40, 30, 60));
    taps->setPosition(200, 250);
    addChild(taps);
    // The button's callback writes through this member, so the label must stay alive as long as
    // the button can be tapped.
    taps_ = taps.get();
    auto button = MenuItemImage::create("sample_button.png", "sample_button_pressed.png", [this](Ref*) {
        ++tapCount_;
        taps_->setString(format("Taps: %d", tapCount_));
    });
    auto buttonLabel = Label::create("Tap", vietFont, 26);
    // The centre of the 96 by 48 button, in the button's own coordinates.
    buttonLabel->setPosition(48, 24);
    button->addChild(buttonLabel);
    auto menu = Menu::create({button});
    menu->setPosition(200, 180);
    addChild(menu);

    // An armature that waves.
    if (auto waver = Armature::create("sample_waver")) {
        waver->setPosition(560, 200);
        waver->setScale(1.5f);
        waver->getAnimation()->play("wave");
        addChild(waver);
    }

    // An edit box on a nine-slice panel.
    auto panel = NineSliceSprite::create("sample_panel.png", Rect(20, 20, 24, 24));
    auto edit = EditBox::create(Size(300, 60), panel);
    if (edit) {
        edit->setFont(vietFont, 28);
        edit->setFontColor(Color3B(40, 30, 60));
        edit->setPlaceHolder("Your name");
        edit->setMaxLength(16);
        edit->setPosition(840, 200);
        addChild(edit);
    }
    return true;
}

}  // namespace desktop
