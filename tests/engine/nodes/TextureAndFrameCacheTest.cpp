/*
 * Checks how pictures get from files or memory into the texture cache, how atlas plists become
 * sprite frames, and when pixels are decoded, released and read again. Most tests write small PNGs
 * and plists into a scratch folder, load them through the shared caches, and compare rectangles,
 * colours and the number of log lines. The later tests follow a texture's rows from a background
 * decode to their first read, and through the director's purge. They often delete the source file
 * or copy the pixels first, so that the result shows where the rows came from. The caches are
 * shared by the whole process, so the fixture empties them around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "NodesTestSupport.h"
#include "engine/nodes/AnimationCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"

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
    <key>outside.png</key>
    <dict>
      <key>frame</key><string>{{60,50},{10,10}}</string>
      <key>rotated</key><false/>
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

// The two texture names differ on purpose: the test writes gems.png only, so the load works only
// if realTextureFileName is preferred to textureFileName.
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
    // The caches are emptied here as well as in TearDown, so a test starts from a count of zero
    // whatever ran before it in the process.
    void SetUp() override {
        nodestest::runEmptyScene();
        dir_ = nodestest::makeResourceDir("frames");
        SpriteFrameCache::shared().removeSpriteFrames();
        TextureCache::shared().removeAll();
    }
    void TearDown() override {
        nodestest::removeResourceDir(dir_);
        SpriteFrameCache::shared().removeSpriteFrames();
        TextureCache::shared().removeAll();
    }
    // Ends in a slash, so tests write dir_ + "name".
    std::string dir_;
};

}  // namespace

TEST_F(FrameCacheTest, InMemoryPngDecodesToStraightRgbaRows) {
    // The corner differs from the fill to show a flipped or shifted picture. The fill's alpha of
    // 128 shows premultiplying, which would turn 10, 20, 30 into about 5, 10, 15.
    std::vector<unsigned char> png =
        nodestest::makePng(6, 3, Color4B(10, 20, 30, 128), Color4B(255, 0, 0, 255));
    ASSERT_FALSE(png.empty());
    Ptr<Texture> texture = TextureCache::shared().addImageData("memory:logo", png.data(), png.size());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 6);
    EXPECT_EQ(texture->pixelsHigh(), 3);
    // 72 bytes: the rows are packed with no padding between them.
    EXPECT_EQ(texture->pixels().size(), 6u * 3u * 4u);
    EXPECT_EQ(texture->pixelAt(0, 0), Color4B(255, 0, 0, 255));   // top-left corner is the first pixel
    EXPECT_EQ(texture->pixelAt(5, 2), Color4B(10, 20, 30, 128));  // alpha not premultiplied
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    // The same key returns the cached texture.
    EXPECT_EQ(TextureCache::shared().addImageData("memory:logo", png.data(), png.size()).get(),
              texture.get());
}

TEST_F(FrameCacheTest, CorruptOrMissingImageGivesNullAndOneLineNamingIt) {
    // Only the eight signature bytes are genuine, so not even a size can be read and addImage
    // gives null. A file with a whole header behaves otherwise: see the torn.png tests.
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
    // None of the three failures leaves an entry behind in the cache.
    EXPECT_EQ(TextureCache::shared().count(), 0u);
}

TEST_F(FrameCacheTest, Format2AtlasReadsRectRotationOffsetAndSourceSize) {
    nodestest::writeFile(dir_ + "sets/atlas.plist", kAtlasPlist);
    // The size must match what the plist expects: hero.png reaches down to y = 4 + 40 = 44, and
    // outside.png has to fall beyond the right edge.
    nodestest::writeFile(dir_ + "sets/atlas.png",
                         nodestest::makePng(64, 64, Color4B(0, 0, 255, 255), Color4B()));
    LogRecorder log;
    // The texture is found beside the plist although only "sets/atlas.plist" names the folder.
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
    EXPECT_EQ(log.count("broken.png"), 1);  // malformed entries are skipped with one line each
    EXPECT_EQ(log.count("outside.png"), 1);
    EXPECT_FALSE(SpriteFrameCache::shared().findSpriteFrame("outside.png"));

    Ptr<SpriteFrame> hero = SpriteFrameCache::shared().getSpriteFrameByName("hero.png");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->name(), "hero.png");
    EXPECT_EQ(hero->rectInPixels(), Rect(2, 4, 40, 20));
    EXPECT_TRUE(hero->isRotated());
    // rectInPixels keeps the upright 40 x 20, while the region in the texture swaps width and
    // height. Code that samples the texture needs the region, code that lays out the picture the
    // rectangle.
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
    // The plist is remembered by its name, which is why the second load above returned 0 instead
    // of 2.
    EXPECT_TRUE(SpriteFrameCache::shared().isPlistLoaded("sets/atlas.plist"));
}

TEST_F(FrameCacheTest, PointSizesFollowTheContentScaleAtLoadTime) {
    nodestest::writeFile(dir_ + "sets/atlas.plist", kAtlasPlist);
    nodestest::writeFile(dir_ + "sets/atlas.png", nodestest::makePng(64, 64, Color4B(), Color4B()));
    // Has to be set before the load, since the texture takes its scale then. Points are pixels
    // divided by the scale: 64 / 0.5 = 128, and the frame's x of 2 becomes 4.
    Director::shared().setContentScaleFactor(0.5f);
    ASSERT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
    Director::shared().setContentScaleFactor(1.0f);  // later changes do not touch loaded frames

    Ptr<SpriteFrame> hero = SpriteFrameCache::shared().getSpriteFrameByName("hero.png");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->texture()->contentSize(), Size(128, 128));
    EXPECT_EQ(hero->rect(), Rect(4, 8, 80, 40));
    EXPECT_EQ(hero->offset(), Vec2(6, -4));
    EXPECT_EQ(hero->originalSize(), Size(96, 64));

    // A sprite of the trimmed frame is as big as the untrimmed picture, the picture placed by the offset.
    Ptr<Sprite> sprite = Sprite::createWithSpriteFrameName("hero.png");
    EXPECT_EQ(sprite->getContentSize(), Size(96, 64));
    EXPECT_EQ(sprite->getTextureRect().size, Size(80, 40));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    // Centring the 80 x 40 picture in 96 x 64 puts it at (8, 12); the offset of (6, -4) moves it
    // to (14, 8).
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2((96 - 80) / 2.0f + 6, (64 - 40) / 2.0f - 4));
    // The pixel rectangle ignores the content scale and stays unswapped, though the frame is
    // rotated.
    EXPECT_EQ(sprite->getTextureRectInPixels(), Rect(2, 4, 40, 20));
    EXPECT_EQ(sprite->getDisplayFrameName(), "hero.png");
    EXPECT_TRUE(sprite->isFrameDisplayed(hero.get()));
    EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrameCache::shared().findSpriteFrame("coin.png").get()));
}

TEST_F(FrameCacheTest, SpriteKindsAndFrameNames) {
    nodestest::writeFile(dir_ + "sets/atlas.plist", kAtlasPlist);
    nodestest::writeFile(dir_ + "sets/atlas.png", nodestest::makePng(64, 64, Color4B(), Color4B()));
    nodestest::writeFile(dir_ + "bg.png", nodestest::makePng(30, 20, Color4B(), Color4B()));
    LogRecorder log;
    ASSERT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
    // Drops the lines about the two skipped atlas entries, leaving only what the sprites below
    // log.
    log.clear();

    Ptr<Sprite> file = Sprite::create("bg.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getContentSize(), Size(30, 20));
    EXPECT_EQ(file->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(file->getDisplayFrameName(), "");
    // A missing file gives null here, unlike a missing frame name, which gives an empty sprite
    // further down. Callers of create have to check the result.
    EXPECT_FALSE(Sprite::create("missing.png"));

    // The untextured band of the menu screens: a 1 x 1 rectangle, stretched by scale.
    Ptr<Sprite> band = Sprite::create();
    // With no texture the rectangle alone sets the content size; the scale of 1024 below does not
    // change it.
    band->setTextureRect(Rect(0, 0, 1, 1));
    band->setScaleX(1024);
    EXPECT_EQ(band->getTexture(), nullptr);
    EXPECT_EQ(band->getContentSize(), Size(1, 1));
    EXPECT_EQ(Sprite::createColorRect(Size(5, 6), Color3B(3, 3, 3))->getColor(), Color3B(3, 3, 3));

    Ptr<Sprite> coin = Sprite::createWithName("coin.png");  // a frame name wins over files
    EXPECT_EQ(coin->getDisplayFrameName(), "coin.png");
    // Given a name, setSpriteFrame looks it up in the shared frame cache, so the atlas must be
    // loaded first.
    coin->setSpriteFrame("hero.png");
    EXPECT_EQ(coin->getDisplayFrameName(), "hero.png");
    coin->setSpriteFrame("ghost.png");  // unknown: one line, the picture stays
    EXPECT_EQ(coin->getDisplayFrameName(), "hero.png");
    EXPECT_EQ(log.count("ghost.png"), 1);

    Ptr<Sprite> missing = Sprite::createWithSpriteFrameName("nothing.png");
    ASSERT_TRUE(missing);  // an empty sprite, so a missing picture does not bring the screen down
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    EXPECT_EQ(missing->getDisplayFrameName(), "");
    EXPECT_EQ(log.count("nothing.png"), 1);
}

TEST_F(FrameCacheTest, Format3AtlasWithAliasesAndRealTextureName) {
    nodestest::writeFile(dir_ + "gems.plist", kFormat3Plist);
    // 32 x 40 is just enough room: the gem ends at (20 + 8, 30 + 6) = (28, 36).
    nodestest::writeFile(dir_ + "gems.png", nodestest::makePng(32, 40, Color4B(0, 255, 0, 255), Color4B()));
    // An alias is not counted as a frame: one entry with one alias returns 1.
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("gems.plist"), 1);
    Ptr<SpriteFrame> gem = SpriteFrameCache::shared().getSpriteFrameByName("gem.png");
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->rectInPixels(), Rect(20, 30, 8, 6));
    EXPECT_EQ(gem->offsetInPixels(), Vec2(1, 1));
    EXPECT_EQ(gem->originalSizeInPixels(), Size(10, 8));
    // The alias leads to the same frame object, not to a copy of it.
    EXPECT_EQ(SpriteFrameCache::shared().getSpriteFrameByName("jewel.png").get(), gem.get());
}

TEST_F(FrameCacheTest, OlderFormatsZeroAndOne) {
    nodestest::writeFile(dir_ + "old.png", nodestest::makePng(32, 32, Color4B(), Color4B()));
    // frame is the body of one frame's dictionary. Both cases describe the same frame in different
    // keys, so one set of expectations serves for both. The height of -16 in the first must be
    // read as 16.
    struct Case {
        const char* file;
        const char* frame;
    } cases[] = {
        {"zero.plist",
         "<key>x</key><integer>4</integer><key>y</key><integer>6</integer>"
         "<key>width</key><integer>10</integer><key>height</key><integer>12</integer>"
         "<key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
         "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>"},
        {"one.plist",
         "<key>frame</key><string>{{4,6},{10,12}}</string><key>offset</key><string>{1,-1}</string>"
         "<key>sourceSize</key><string>{14,16}</string>"},
    };
    // Follows the order of the cases: zero.plist is written with format 0 and one.plist with
    // format 1. Reordering the cases would break the pairing.
    int format = 0;
    for (const Case& c : cases) {
        // Both files name their frame old.png, so the first one's frame has to go before the
        // second is loaded, or the checks could pass on the earlier frame.
        SpriteFrameCache::shared().removeSpriteFrames();
        std::string plist = std::string(
                                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                                "<key>old.png</key><dict>") +
                            c.frame + "</dict></dict><key>metadata</key><dict><key>format</key><integer>" +
                            std::to_string(format++) +
                            "</integer><key>textureFileName</key><string>old.png</string>"
                            "</dict></dict></plist>";
        nodestest::writeFile(dir_ + c.file, plist);
        ASSERT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile(c.file), 1) << c.file;
        Ptr<SpriteFrame> frame = SpriteFrameCache::shared().findSpriteFrame("old.png");
        EXPECT_EQ(frame->rectInPixels(), Rect(4, 6, 10, 12)) << c.file;
        EXPECT_EQ(frame->offsetInPixels(), Vec2(1, -1)) << c.file;
        EXPECT_EQ(frame->originalSizeInPixels(), Size(14, 16)) << c.file;
        // Neither case has a rotated key, so this checks the default.
        EXPECT_FALSE(frame->isRotated()) << c.file;
    }
}

TEST_F(FrameCacheTest, FramesWithNaNCoordinatesAreSkippedAsOutsideTheTexture) {
    nodestest::writeFile(dir_ + "nan.png", nodestest::makePng(32, 32, Color4B(), Color4B()));
    // Comparisons with NaN are false, so a bounds check that asks whether an edge is past the
    // texture would let such a frame in. One case has the NaN in the position as a real, the other
    // in the width as a string.
    const char* frames[] = {
        "<key>x</key><real>nan</real><key>y</key><integer>0</integer>"
        "<key>width</key><integer>4</integer><key>height</key><integer>4</integer>",
        "<key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
        "<key>width</key><string>nan</string><key>height</key><integer>4</integer>",
    };
    std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    // Names the frames f0.png and f1.png, so that neither replaces the other.
    for (std::size_t i = 0; i < 2; ++i)
        plist += "<key>f" + std::to_string(i) + ".png</key><dict>" + frames[i] + "</dict>";
    plist +=
        "</dict><key>metadata</key><dict><key>format</key><integer>0</integer>"
        "<key>textureFileName</key><string>nan.png</string></dict></dict></plist>";
    nodestest::writeFile(dir_ + "nan.plist", plist);
    LogRecorder log;
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("nan.plist"), 0);
    // Matches part of the message, one line for each frame, which shows they failed the bounds
    // check and not the parsing.
    EXPECT_EQ(log.count("lies outside its texture"), 2);
    EXPECT_EQ(SpriteFrameCache::shared().count(), 0u);
}

TEST_F(FrameCacheTest, MissingNameAndBadAtlasesLogOnceAndAddNothing) {
    LogRecorder log;
    EXPECT_FALSE(SpriteFrameCache::shared().getSpriteFrameByName("ghost.png"));
    ASSERT_EQ(log.lines().size(), 1u);
    // Compares the whole line, so changing the message's wording means changing this test.
    EXPECT_EQ(log.lines()[0], "sprite frame ghost.png not found");

    // lines is the number of log lines the load may write, so a failure that is reported twice
    // fails the test as surely as a silent one.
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
        // The case without contents is not written, so its load meets a file that does not exist.
        if (!c.contents.empty()) nodestest::writeFile(dir_ + "bad/" + c.file, c.contents);
        log.clear();
        EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile(std::string("bad/") + c.file), 0)
            << c.file;
        EXPECT_EQ(log.lines().size(), c.lines) << c.file;
        // The last case has two well-formed frames, yet without its texture none of them may be
        // added.
        EXPECT_EQ(SpriteFrameCache::shared().count(), 0u) << c.file;
    }
}

TEST_F(FrameCacheTest, RemoveSpriteFramesEmptiesAndAllowsReload) {
    nodestest::writeFile(dir_ + "sets/atlas.plist", kAtlasPlist);
    nodestest::writeFile(dir_ + "sets/atlas.png", nodestest::makePng(64, 64, Color4B(), Color4B()));
    // Keeps the lines about the skipped entries out of the test output; nothing here reads them.
    LogRecorder quiet;
    ASSERT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
    SpriteFrameCache::shared().removeSpriteFrames();
    EXPECT_EQ(SpriteFrameCache::shared().count(), 0u);
    EXPECT_FALSE(SpriteFrameCache::shared().findSpriteFrame("coin.png"));
    // Returns 2 and not 0 because removing the frames also forgets that the plist was loaded.
    EXPECT_EQ(SpriteFrameCache::shared().addSpriteFramesWithFile("sets/atlas.plist"), 2);
}

TEST(PlistGeometry, ParsesBracedNumbersAndRejectsOthers) {
    Rect r;
    // Fractions, minus signs and blanks around numbers are accepted.
    EXPECT_TRUE(plistgeom::parseRect("{{1.5,-2},{30, 40}}", &r));
    EXPECT_EQ(r, Rect(1.5f, -2, 30, 40));
    Vec2 v;
    EXPECT_TRUE(plistgeom::parseVec2("{ -3 , 4 }", &v));
    EXPECT_EQ(v, Vec2(-3, 4));
    // A rectangle has to be exactly two pairs of numbers: too few, too many, empty places and
    // letters are refused.
    for (const char* bad :
         {"", "{}", "{{1,2},{3}}", "{1,,2}", "{1,2,}", "{a,b}", "{{1,2},{3,4},{5,6}}", "{1e999,2}"}) {
        EXPECT_FALSE(plistgeom::parseRect(bad, &r)) << bad;
    }
    Size s;
    // The third number is refused, not ignored.
    EXPECT_FALSE(plistgeom::parseSize("{1,2,3}", &s));
}

// The director's picture purge: a texture only the cache holds goes; a file's pixels that no node of the
// running scene shows are let go and come back, the same, when read; the pixels of a shown texture, of a
// memory image and of edited pixels stay.
TEST_F(FrameCacheTest, PurgeReleasesWhatNoSceneShowsAndReadsFilePixelsBack) {
    nodestest::writeFile(dir_ + "shown.png",
                         nodestest::makePng(4, 2, Color4B(1, 2, 3, 255), Color4B(9, 8, 7, 255)));
    nodestest::writeFile(dir_ + "kept.png",
                         nodestest::makePng(3, 3, Color4B(5, 5, 5, 255), Color4B(200, 0, 0, 255)));
    nodestest::writeFile(dir_ + "dropped.png",
                         nodestest::makePng(2, 2, Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255)));
    std::vector<unsigned char> png = nodestest::makePng(2, 2, Color4B(7, 7, 7, 255), Color4B(7, 7, 7, 255));
    Ptr<Texture> shown = TextureCache::shared().addImage("shown.png");
    Ptr<Texture> kept = TextureCache::shared().addImage("kept.png");
    Ptr<Texture> memory = TextureCache::shared().addImageData("memory:pic", png.data(), png.size());
    // The Ptr returned for dropped.png is a temporary that ends with this statement; the other
    // three textures stay held by the test.
    ASSERT_TRUE(shown && kept && memory && TextureCache::shared().addImage("dropped.png"));
    Ptr<Texture> edited = TextureCache::shared().addImage("dropped.png");
    edited = nullptr;  // only the cache holds it now
    // Being reachable from the running scene is what protects shown's pixels. kept is held by the
    // test alone, which saves the texture but not its pixels.
    Director::shared().getRunningScene()->addChild(Sprite::createWithTexture(shown));
    EXPECT_FALSE(kept->pixelsResident()) << "a file's pixels are decoded at their first read";
    // A copy, not a reference: the purge releases the texture's own rows, and the comparison after
    // it needs the earlier values. The read also brings the pixels in, so there is something to
    // release.
    const std::vector<uint8_t> keptPixels = kept->pixels();
    // Makes the pixels resident before the purge, so the later check shows they were kept.
    EXPECT_EQ(shown->pixelAt(0, 0), Color4B(9, 8, 7, 255));

    Director::shared().purgeUnusedPictures();
    EXPECT_FALSE(TextureCache::shared().textureForKey("dropped.png")) << "only the cache held it";
    EXPECT_TRUE(shown->pixelsResident()) << "the running scene shows it";
    EXPECT_TRUE(memory->pixelsResident()) << "nothing to read a memory image back from";
    EXPECT_FALSE(kept->pixelsResident());
    // This read decodes kept.png again, so the file must still be in the folder.
    EXPECT_EQ(kept->pixelAt(0, 0), Color4B(200, 0, 0, 255));
    EXPECT_EQ(kept->pixels(), keptPixels);

    // Edited pixels are the texture's own from then on.
    std::vector<uint8_t> red(3 * 3 * 4, 255);
    // 36 bytes of opaque white, unlike any pixel in kept.png: if the purge dropped them and the
    // file were read again, the last comparison would fail.
    ASSERT_TRUE(kept->updatePixels(red));
    Director::shared().purgeUnusedPictures();
    EXPECT_TRUE(kept->pixelsResident());
    EXPECT_EQ(kept->pixels(), red);
}

// A scene change purges once the old scene is gone: its picture, held by nothing else, leaves the cache.
TEST_F(FrameCacheTest, ASceneChangeReleasesTheOldScenesPictures) {
    nodestest::writeFile(dir_ + "old.png",
                         nodestest::makePng(2, 2, Color4B(1, 1, 1, 255), Color4B(1, 1, 1, 255)));
    // After this line the scene holds the sprite and the sprite its texture; the test keeps no
    // Ptr, which would stop the texture leaving the cache.
    Director::shared().getRunningScene()->addChild(Sprite::create("old.png"));
    ASSERT_TRUE(TextureCache::shared().textureForKey("old.png"));
    // An ordinary step must not purge, so the release checked below is due to the scene change.
    Director::shared().step(0);
    ASSERT_TRUE(TextureCache::shared().textureForKey("old.png")) << "no scene change yet";
    Director::shared().replaceScene(Scene::create());
    // replaceScene only asks for the change; the step carries it out. The purge has to follow the
    // old scene's release, since until then its sprite still holds the texture.
    Director::shared().step(0);
    EXPECT_FALSE(TextureCache::shared().textureForKey("old.png"));
}

// A file whose header reads but whose body does not decode: known by its size at once, and at its first
// read transparent with one line naming it (never a crash, never a retry every frame).
TEST_F(FrameCacheTest, AFileThatStopsDecodingAfterItsHeaderReadsTransparent) {
    std::vector<unsigned char> png = nodestest::makePng(4, 4, Color4B(1, 2, 3, 255), Color4B(1, 2, 3, 255));
    // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the size and 7
    // bytes of the next chunk.
    png.resize(40);  // the header and size survive, the pixels do not
    nodestest::writeFile(dir_ + "torn.png", png);
    LogRecorder log;
    Ptr<Texture> texture = TextureCache::shared().addImage("torn.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->pixelsWide(), 4);
    // Nothing is logged yet because addImage has read only the size; the decode waits for the
    // first pixel read.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(texture->pixelAt(1, 1), Color4B(0, 0, 0, 0));
    // The buffer has its full 64 bytes even after the failure, so code that indexes by size stays
    // within it.
    EXPECT_EQ(texture->pixels().size(), 4u * 4u * 4u);
    // Two reads have been made by now, yet there are only two lines: the second read did not
    // decode again.
    EXPECT_EQ(log.count("torn.png"), 2) << "the decoder's line and the fallback's";
}

namespace {

// Waits (up to ten seconds) until decodeAhead's worker for `name` has finished.
bool waitForAhead(const std::string& name) {
    for (int i = 0; i < 10000; ++i) {
        // A decode whose rows have been taken reports None, so waiting after the first read would
        // run to the time limit and fail. Call this before reading pixels.
        if (TextureCache::shared().aheadState(name) == TextureCache::AheadState::Finished) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

// The worker's rows are what the first read gets: the files are gone by then, and nothing is decoded again.
TEST_F(FrameCacheTest, PicturesDecodedAheadAreTakenAtTheirFirstRead) {
    nodestest::writeFile(dir_ + "a.png",
                         nodestest::makePng(4, 2, Color4B(1, 2, 3, 255), Color4B(9, 8, 7, 255)));
    nodestest::writeFile(dir_ + "b.png",
                         nodestest::makePng(3, 3, Color4B(5, 5, 5, 255), Color4B(200, 0, 0, 255)));
    LogRecorder log;
    // Five names give two workers: missing.png and the empty name have no file, and the second
    // a.png is already being decoded.
    EXPECT_EQ(TextureCache::shared().decodeAhead({"a.png", "b.png", "missing.png", "a.png", ""}), 2)
        << "one worker a file that exists";
    Ptr<Texture> a = TextureCache::shared().addImage("a.png");
    Ptr<Texture> b = TextureCache::shared().addImage("b.png");
    ASSERT_TRUE(a && b);
    // The workers must be done before the files are removed, or they might find nothing to read.
    ASSERT_TRUE(waitForAhead("a.png") && waitForAhead("b.png"));
    // With the files gone a read cannot fall back on decoding them, so the right colours below can
    // only come from the workers.
    std::remove((dir_ + "a.png").c_str());
    std::remove((dir_ + "b.png").c_str());
    // Finished rows wait in the cache; the texture owns none until its pixels are read.
    EXPECT_FALSE(a->pixelsResident());
    EXPECT_EQ(a->pixelAt(0, 0), Color4B(9, 8, 7, 255));
    EXPECT_EQ(a->pixelAt(3, 1), Color4B(1, 2, 3, 255));
    EXPECT_EQ(b->pixelAt(0, 0), Color4B(200, 0, 0, 255));
    // The message is built only when the check fails, and then there is a first line to show.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(TextureCache::shared().aheadState("a.png"), TextureCache::AheadState::None) << "taken";
    EXPECT_EQ(TextureCache::shared().decodeAhead({"a.png"}), 0) << "cached already";
}

// A worker says nothing: a picture it cannot decode is decoded at its read on the main thread, which logs as
// it would without the worker.
TEST_F(FrameCacheTest, APictureThatDoesNotDecodeAheadIsDecodedAtItsReadWithItsLogLines) {
    std::vector<unsigned char> png = nodestest::makePng(4, 4, Color4B(1, 2, 3, 255), Color4B(1, 2, 3, 255));
    png.resize(40);
    nodestest::writeFile(dir_ + "torn.png", png);
    LogRecorder log;
    ASSERT_EQ(TextureCache::shared().decodeAhead({"torn.png"}), 1);
    Ptr<Texture> texture = TextureCache::shared().addImage("torn.png");
    // Finished covers a failed decode too, so the wait ends although there are no rows to take.
    ASSERT_TRUE(texture && waitForAhead("torn.png"));
    // The failed worker is over at this point and must have left no line; the two lines counted
    // below come from the read.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(texture->pixelAt(1, 1), Color4B(0, 0, 0, 0));
    EXPECT_EQ(log.count("torn.png"), 2) << "the decoder's line and the fallback's, none from the worker";
}

// A purge keeps the rows of what the scene that has just come in shows, and drops the rest.
TEST_F(FrameCacheTest, APurgeKeepsTheRowsDecodedAheadForTheRunningSceneOnly) {
    for (const char* name : {"shown.png", "held.png", "never.png"})
        nodestest::writeFile(dir_ + name,
                             nodestest::makePng(2, 2, Color4B(4, 5, 6, 255), Color4B(7, 8, 9, 255)));
    // The purge may come while workers are still running, so the test does not wait for them.
    ASSERT_EQ(TextureCache::shared().decodeAhead({"shown.png", "held.png", "never.png"}), 3);
    Director::shared().getRunningScene()->addChild(Sprite::create("shown.png"));
    // Held by the test but not in the scene: the texture outlives the purge, its decoded rows do
    // not.
    Ptr<Texture> held = TextureCache::shared().addImage("held.png");
    Director::shared().purgeUnusedPictures();
    // Only None is ruled out, since the worker may be running or finished by now.
    EXPECT_NE(TextureCache::shared().aheadState("shown.png"), TextureCache::AheadState::None);
    EXPECT_EQ(TextureCache::shared().aheadState("held.png"), TextureCache::AheadState::None);
    EXPECT_EQ(TextureCache::shared().aheadState("never.png"), TextureCache::AheadState::None);
    EXPECT_EQ(TextureCache::shared().textureForKey("shown.png")->pixelAt(0, 0), Color4B(7, 8, 9, 255));
    EXPECT_EQ(held->pixelAt(1, 1), Color4B(4, 5, 6, 255)) << "decoded from its file at its read";
}

// A decode begun before the game was loaded (the desktop launcher's) is taken as the cache's own: the
// texture made for its file gets its rows, a second decode of the same file is refused, and one that nothing
// shows goes at the next purge.
TEST_F(FrameCacheTest, ADecodeBegunElsewhereIsAdoptedForItsFile) {
    for (const char* name : {"early.png", "unshown.png"})
        nodestest::writeFile(dir_ + name,
                             nodestest::makePng(2, 2, Color4B(10, 20, 30, 255), Color4B(40, 50, 60, 255)));
    // startAheadDecode is given a full path, while addImage and aheadState take the short name.
    // The adopted decode has to be matched to the name through the path FileUtils finds.
    const std::string early = FileUtils::shared().fullPathForFilename("early.png");
    const std::string unshown = FileUtils::shared().fullPathForFilename("unshown.png");
    std::unique_ptr<AheadDecode> decode = startAheadDecode(early, 4096);
    ASSERT_TRUE(decode);
    // Waits for the worker, so that decoded can be read; it also means early.png is no longer
    // needed by it when the file is removed below.
    decode->finish();
    EXPECT_TRUE(decode->decoded);
    // The cache takes ownership, so decode must not be used after this line.
    EXPECT_TRUE(TextureCache::shared().adoptAhead(std::move(decode)));
    EXPECT_FALSE(TextureCache::shared().adoptAhead(startAheadDecode(early, 4096))) << "decoding already";
    // A null decode is refused like a duplicate, so callers can pass on a decode that was never
    // started.
    EXPECT_FALSE(TextureCache::shared().adoptAhead(nullptr));
    EXPECT_EQ(TextureCache::shared().decodeAhead({"early.png"}), 0) << "the adopted one stands";
    ASSERT_TRUE(TextureCache::shared().adoptAhead(startAheadDecode(unshown, 4096)));
    Ptr<Texture> texture = TextureCache::shared().addImage("early.png");
    ASSERT_TRUE(texture);
    // Removed only after addImage, which needs the file to learn the picture's size.
    std::remove((dir_ + "early.png").c_str());
    EXPECT_EQ(texture->pixelAt(0, 0), Color4B(40, 50, 60, 255)) << "the adopted rows, the file being gone";
    EXPECT_EQ(TextureCache::shared().aheadState("early.png"), TextureCache::AheadState::None) << "taken";
    // early.png's rows were taken by the read above, so unshown.png's decode is the one left for
    // the purge to drop.
    Director::shared().purgeUnusedPictures();
    EXPECT_EQ(TextureCache::shared().aheadState("unshown.png"), TextureCache::AheadState::None);
}

// Pictures too large for the decode's limit, and files that are not plain PNGs, are left to the main thread.
TEST_F(FrameCacheTest, ADecodeBegunElsewhereLeavesWhatItCannotDecodeToTheMainThread) {
    nodestest::writeFile(dir_ + "wide.png",
                         nodestest::makePng(8, 2, Color4B(1, 1, 1, 255), Color4B(2, 2, 2, 255)));
    // Three letters with no PNG signature, to show that the name's ending is not enough.
    nodestest::writeFile(dir_ + "text.png", std::vector<unsigned char>{'n', 'o', 't'});
    for (auto [name, limit] :
         {std::pair<const char*, int>{"wide.png", 4}, {"text.png", 4096}, {"missing.png", 4096}}) {
        // An object comes back even for a missing file; failure shows only in decoded, once finish
        // has returned.
        std::unique_ptr<AheadDecode> decode = startAheadDecode(dir_ + name, limit);
        ASSERT_TRUE(decode);
        decode->finish();
        EXPECT_FALSE(decode->decoded) << name;
        // A failed decode leaves no partial rows that could be taken for a picture.
        EXPECT_TRUE(decode->rgba.empty()) << name;
    }
}
