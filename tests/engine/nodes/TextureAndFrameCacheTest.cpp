#include <gtest/gtest.h>

#include "NodesTestSupport.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"

using namespace engine;
using nodestest::LogRecorder;

namespace {

const char* kAtlasPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>hero.png</key>
    <dict>
      <key>frame</key><string>{{2,4},{40,20}}</string>
      <key>offset</key><string>{3,-2}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{7,8},{40,20}}</string>
      <key>sourceSize</key><string>{48,32}</string>
    </dict>
    <key>coin.png</key>
    <dict>
      <key>frame</key><string>{{50,0},{10,10}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{10,10}</string>
    </dict>
    <key>broken.png</key>
    <dict>
      <key>frame</key><string>{{1,2},{3}}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>atlas.png</string>
    <key>size</key><string>{64,64}</string>
  </dict>
</dict>
</plist>
)";

const char* kFormat3Plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>gem.png</key>
    <dict>
      <key>aliases</key><array><string>jewel.png</string></array>
      <key>spriteOffset</key><string>{1,1}</string>
      <key>spriteSize</key><string>{8,6}</string>
      <key>spriteSourceSize</key><string>{10,8}</string>
      <key>textureRect</key><string>{{20,30},{8,6}}</string>
      <key>textureRotated</key><false/>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>3</integer>
    <key>realTextureFileName</key><string>gems.png</string>
    <key>textureFileName</key><string>wrong.png</string>
  </dict>
</dict>
</plist>
)";

class FrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = nodestest::makeResourceDir("frames");
        SpriteFrameCache::shared().removeSpriteFrames();
        TextureCache::shared().removeAll();
    }
    void TearDown() override {
        SpriteFrameCache::shared().removeSpriteFrames();
        TextureCache::shared().removeAll();
    }
    std::string dir_;
};

}  // namespace

TEST_F(FrameCacheTest, InMemoryPngDecodesToStraightRgbaRows) {
    std::vector<unsigned char> png = nodestest::makePng(6, 3, Color4B(10, 20, 30, 128), Color4B(255, 0, 0, 255));
    ASSERT_FALSE(png.empty());
    Ptr<Texture> texture = TextureCache::shared().addImageData("memory:logo", png.data(), png.size());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 6);
    EXPECT_EQ(texture->pixelsHigh(), 3);
    EXPECT_EQ(texture->pixels().size(), 6u * 3u * 4u);
    EXPECT_EQ(texture->pixelAt(0, 0), Color4B(255, 0, 0, 255));  // top-left corner is the first pixel
    EXPECT_EQ(texture->pixelAt(5, 2), Color4B(10, 20, 30, 128));  // alpha not premultiplied
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    // The same key returns the cached texture.
    EXPECT_EQ(TextureCache::shared().addImageData("memory:logo", png.data(), png.size()).get(), texture.get());
}

TEST_F(FrameCacheTest, CorruptOrMissingImageGivesNullAndOneLineNamingIt) {
    nodestest::writeFile(dir_ + "bad.png", std::string("\x89PNG\r\n\x1a\nthis is not a picture"));
    LogRecorder log;
    EXPECT_FALSE(TextureCache::shared().addImage("bad.png"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("bad.png"), std::string::npos);

    log.clear();
    EXPECT_FALSE(TextureCache::shared().addImage("nowhere.png"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nowhere.png"), std::string::npos);

    log.clear();
    const unsigned char junk[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(TextureCache::shared().addImageData("memory:junk", junk, sizeof junk));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(TextureCache::shared().count(), 0u);
}

TEST_F(FrameCacheTest, Format2AtlasReadsRectRotationOffsetAndSourceSize) {
    nodestest::writeFile(dir_ + "sets/atlas.plist", kAtlasPlist);
    nodestest::writeFile(dir_ + "sets/atlas.png", nodestest::makePng(64, 64, Color4B(0, 0, 255, 255), Color4B()));
    LogRecorder log;
    // The texture is found beside the plist although only "sets/atlas.plist" names the folder.
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
    EXPECT_EQ(log.count("broken.png"), 1);  // the malformed entry is skipped with one line

    Ptr<SpriteFrame> hero = SpriteFrameCache::shared().getSpriteFrameByName("hero.png");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name(), "hero.png");
    EXPECT_EQ(hero->rectInPixels(), Rect(2, 4, 40, 20));
    EXPECT_TRUE(hero->isRotated());
    EXPECT_EQ(hero->textureRegionInPixels(), Rect(2, 4, 20, 40));  // stored turned a quarter
    EXPECT_EQ(hero->offsetInPixels(), Vec2(3, -2));
    EXPECT_EQ(hero->originalSizeInPixels(), Size(48, 32));
    EXPECT_EQ(hero->texture()->pixelsWide(), 64);

    Ptr<SpriteFrame> coin = SpriteFrameCache::shared().getSpriteFrameByName("coin.png");
    ASSERT_TRUE(coin);
    EXPECT_FALSE(coin->isRotated());
    EXPECT_EQ(coin->texture(), hero->texture());  // one texture for the atlas

    // Loading the same atlas again adds nothing and reads nothing.
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 0);
    EXPECT_TRUE(SpriteFrameCache::shared().isPlistLoaded("sets/atlas.plist"));
}

TEST_F(FrameCacheTest, Format3AtlasWithAliasesAndRealTextureName) {
    nodestest::writeFile(dir_ + "gems.plist", kFormat3Plist);
    nodestest::writeFile(dir_ + "gems.png", nodestest::makePng(32, 40, Color4B(0, 255, 0, 255), Color4B()));
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("gems.plist"), 1);
    Ptr<SpriteFrame> gem = SpriteFrameCache::shared().getSpriteFrameByName("gem.png");
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->rectInPixels(), Rect(20, 30, 8, 6));
    EXPECT_EQ(gem->offsetInPixels(), Vec2(1, 1));
    EXPECT_EQ(gem->originalSizeInPixels(), Size(10, 8));
    EXPECT_EQ(SpriteFrameCache::shared().getSpriteFrameByName("jewel.png").get(), gem.get());
}

TEST_F(FrameCacheTest, MissingNameAndBadAtlasesLogOnceAndAddNothing) {
    LogRecorder log;
    EXPECT_FALSE(SpriteFrameCache::shared().getSpriteFrameByName("ghost.png"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "sprite frame ghost.png not found");

    struct Case {
        const char* file;
        std::string contents;
        std::size_t lines;
    } cases[] = {
        {"truncated.plist", std::string(kAtlasPlist).substr(0, 300), 1},
        {"notatlas.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", 1},
        {"absent.plist", "", 1},
        // Names atlas.png, which is neither beside it nor a resource: the texture's line and the atlas's.
        {"notexture.plist", kAtlasPlist, 2},
    };
    for (const Case& c : cases) {
        if (!c.contents.empty()) nodestest::writeFile(dir_ + "bad/" + c.file, c.contents);
        log.clear();
        EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile(std::string("bad/") + c.file), 0) << c.file;
        EXPECT_EQ(log.lines().size(), c.lines) << c.file;
        EXPECT_EQ(SpriteFrameCache::shared().count(), 0u) << c.file;
    }
}

TEST_F(FrameCacheTest, RemoveSpriteFramesEmptiesAndAllowsReload) {
    nodestest::writeFile(dir_ + "sets/atlas.plist", kAtlasPlist);
    nodestest::writeFile(dir_ + "sets/atlas.png", nodestest::makePng(64, 64, Color4B(), Color4B()));
    LogRecorder quiet;
    ASSERT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
    SpriteFrameCache::shared().removeSpriteFrames();
    EXPECT_EQ(SpriteFrameCache::shared().count(), 0u);
    EXPECT_FALSE(SpriteFrameCache::shared().findSpriteFrame("coin.png"));
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
}

TEST(PlistGeometry, ParsesBracedNumbersAndRejectsOthers) {
    Rect r;
    EXPECT_TRUE(plistgeom::parseRect("{{1.5,-2},{30, 40}}", &r));
    EXPECT_EQ(r, Rect(1.5f, -2, 30, 40));
    Vec2 v;
    EXPECT_TRUE(plistgeom::parseVec2("{ -3 , 4 }", &v));
    EXPECT_EQ(v, Vec2(-3, 4));
    for (const char* bad : {"", "{}", "{{1,2},{3}}", "{1,,2}", "{1,2,}", "{a,b}", "{{1,2},{3,4},{5,6}}", "{1e999,2}"}) {
        EXPECT_FALSE(plistgeom::parseRect(bad, &r)) << bad;
    }
    Size s;
    EXPECT_FALSE(plistgeom::parseSize("{1,2,3}", &s));
}
