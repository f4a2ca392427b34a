/*
 * Exercises building armatures from JSON, playing their movements and refusing bad files. The
 * fixture cases fill process-wide singletons with sprite frames and the hero data, then move the
 * animation on by hand through update(), in seconds, or through the Director's step. Movements
 * count in frames, so at the hero's 20 frames per second 0.25 s is frame 5. The plain TEST cases
 * need no hero: they hand text to the parser or load files from a temporary folder. Failures are
 * checked by what is returned together with the captured log line or error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"

#include "TestSupport.h"

namespace {

using namespace engine;

// A hero of two bones: a body and an arm on the body. "wave" loops; "jump" runs once and switches the
// body's display at frame 10.
const char* kHero = R"({
  "version": 1, "frameRate": 20,
  "armatures": [{
    "name": "hero",
    "bones": [
      {"name": "arm",  "parent": "body", "z": 1, "x": 10, "y": 5, "displays": ["arm.png"]},
      {"name": "body", "parent": "", "z": 0, "displays": ["body.png", "body_jump.png"]}
    ],
    "movements": [
      {"name": "wave", "duration": 10, "loop": true,
       "tracks": {"arm": [{"frame": 0, "rotation": 0}, {"frame": 10, "rotation": 90}]}},
      {"name": "jump", "duration": 20, "loop": false,
       "tracks": {"body": [{"frame": 0, "y": 0, "scaleX": 1, "opacity": 255, "display": 0},
                           {"frame": 10, "y": 100, "scaleX": 2, "opacity": 55, "display": 1},
                           {"frame": 20, "y": 0, "display": -1}]}}
    ]
  }]
})";

// Leaves the registered hero and its frames in the shared caches for the length of one test, and
// collects what the engine logs meanwhile in lines.
class ArmatureTest : public ::testing::Test {
  protected:
    // The sink is installed last, so lines starts empty and holds only what the test body causes
    // to be logged.
    void SetUp() override {
        Director::shared().resetForTests();
        // The buffer holds four bytes for each of the 64 by 64 pixels, 16384 in all, every one of
        // them 255.
        auto texture =
            Texture::createWithPixels(std::vector<uint8_t>(64 * 64 * 4, 255), 64, 64, 1, "hero-atlas");
        ASSERT_TRUE(texture);
        // These names must match the displays listed in kHero. All three frames cut the same
        // rectangle, because the tests tell displays apart by frame name and not by pixels.
        for (const char* name : {"arm.png", "body.png", "body_jump.png"})
            SpriteFrameCache::shared().addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 16, 16)), name);
        ASSERT_TRUE(ArmatureDataManager::shared().addArmatureJson(kHero, "hero.json"));
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink goes first because it captures this fixture, which is destroyed right after the
    // test. The shared caches outlive it and are emptied so that the next test registers afresh.
    void TearDown() override {
        setLogSink(nullptr);
        ArmatureDataManager::shared().removeAll();
        SpriteFrameCache::shared().removeSpriteFrames();
        Director::shared().resetForTests();
    }
    std::vector<std::string> lines;
};

// kHero lists the arm before the body it hangs on, so this also covers a child that is read before
// its parent.
TEST_F(ArmatureTest, BuildsBonesUnderTheirParentsAtRest) {
    auto hero = Armature::create("hero");
    ASSERT_TRUE(hero);
    Node* body = hero->getBone("body");
    Node* arm = hero->getBone("arm");
    ASSERT_TRUE(body && arm);
    EXPECT_EQ(arm->getParent(), body);
    EXPECT_EQ(body->getParent(), hero.get());
    EXPECT_FLOAT_EQ(arm->getPositionX(), 10);
    EXPECT_FLOAT_EQ(arm->getPositionY(), 5);
    // At rest the body shows entry 0 of its display list, which is body.png.
    EXPECT_EQ(hero->getBoneDisplay("body")->getDisplayFrameName(), "body.png");
    EXPECT_EQ(hero->getAnimation()->getMovementCount(), 2);
}

// Follows "jump" by hand through frames 5, 10, 15 and 25, checking interpolated values against
// displays, which switch only at a key.
TEST_F(ArmatureTest, TweensBetweenKeysAndSwitchesDisplays) {
    auto hero = Armature::create("hero");
    ArmatureAnimation* animation = hero->getAnimation();
    ASSERT_TRUE(animation->play("jump"));
    Node* body = hero->getBone("body");
    Sprite* display = hero->getBoneDisplay("body");
    animation->update(0.25f);  // frame 5: halfway to the second key
    // Frame 5 is half of the way from key 0 to key 10: y goes 0 to 100 and gives 50, scale 1 to 2
    // gives 1.5, opacity 255 to 55 gives 155.
    EXPECT_FLOAT_EQ(body->getPositionY(), 50);
    EXPECT_FLOAT_EQ(body->getScaleX(), 1.5f);
    EXPECT_EQ(body->getOpacity(), 155);
    EXPECT_EQ(display->getDisplayFrameName(), "body.png");  // display holds until the next key
    animation->update(0.25f);                               // frame 10
    EXPECT_EQ(display->getDisplayFrameName(), "body_jump.png");
    animation->update(0.25f);  // frame 15
    // Halfway again, now from 100 at frame 10 down to 0 at frame 20. The bone stays visible
    // because the -1 display belongs to the key at frame 20, which is not reached yet.
    EXPECT_FLOAT_EQ(body->getPositionY(), 50);
    EXPECT_TRUE(display->isVisible());
    // Half a second is 10 frames, so this goes from frame 15 to 25, beyond the duration of 20.
    animation->update(0.5f);  // past the end: the last key holds, display -1 hides the bone
    EXPECT_FLOAT_EQ(body->getPositionY(), 0);
    EXPECT_FALSE(display->isVisible());
}

TEST_F(ArmatureTest, MovementEventsStartCompleteOnceAndLoopComplete) {
    auto hero = Armature::create("hero");
    std::vector<std::string> events;
    hero->getAnimation()->setMovementEventCallFunc(
        [&](Armature* a, MovementEventType type, const std::string& id) {
            // Indexed by the integer value of the event type, so the order here has to follow the
            // order of the enum.
            const char* names[] = {"start", "complete", "loop"};
            events.push_back(std::string(names[int(type)]) + " " + id);
        });
    hero->getAnimation()->play("jump");
    // 40 steps of 0.05 s at 20 frames per second make 40 frames. The 20 beyond the end must not
    // report a second completion.
    for (int i = 0; i < 40; ++i) hero->getAnimation()->update(0.05f);  // 2 s: twice the movement
    EXPECT_EQ(events, (std::vector<std::string>{"start jump", "complete jump"}));
    EXPECT_FALSE(hero->getAnimation()->isPlaying());

    events.clear();
    // Index 0 is "wave", the first movement in kHero, as the expected event names confirm.
    hero->getAnimation()->playByIndex(0);
    // The loop wraps at frames 10 and 20, hence two loop events and no "complete", and it ends 5
    // frames into the third round.
    for (int i = 0; i < 25; ++i) hero->getAnimation()->update(0.05f);  // 25 frames of a 10-frame loop
    EXPECT_EQ(events, (std::vector<std::string>{"start wave", "loop wave", "loop wave"}));
    EXPECT_TRUE(hero->getAnimation()->isPlaying());
    // Frame 5 of 10 on the way from 0 to 90 degrees is 45. A tolerance is used because 25 small
    // float steps add up rounding error.
    EXPECT_NEAR(hero->getBone("arm")->getRotation(), 45, 1e-3);
}

// The handler takes the armature out of its parent while that armature's own update() is still
// running, so update() has to survive losing its owner.
TEST_F(ArmatureTest, AHandlerMayRemoveTheArmature) {
    auto parent = Node::create();
    auto hero = Armature::create("hero");
    parent->addChild(hero);
    // Once hero is cleared, the test holds no reference of its own and the parent's is the one
    // that counts. A kept shared pointer would hide a use after destruction.
    Armature* raw = hero.get();
    hero = nullptr;
    int completes = 0;
    raw->getAnimation()->setMovementEventCallFunc(
        [&](Armature* a, MovementEventType type, const std::string&) {
            if (type == MovementEventType::COMPLETE) {
                ++completes;
                a->removeFromParent();
            }
        });
    raw->getAnimation()->play("jump");
    // One step of 2 s is 40 frames, so the completion falls inside this single call. Afterwards
    // raw may dangle, which is why only the counter and the parent are examined.
    raw->getAnimation()->update(2.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// No update() is called here: the Director's steps alone have to advance an armature that sits in
// the running scene.
TEST_F(ArmatureTest, RunsOnItsOwnWhileInTheRunningScene) {
    auto scene = Scene::create();
    auto hero = Armature::create("hero");
    scene->addChild(hero);
    Director::shared().runWithScene(scene);
    hero->getAnimation()->play("jump");
    for (int i = 0; i < 15; ++i) Director::shared().step(1.0f / 60);  // 0.25 s = frame 5
    EXPECT_NEAR(hero->getBone("body")->getPositionY(), 50, 1e-3);
}

TEST_F(ArmatureTest, UnknownArmaturesAndMovementsLogAndFail) {
    EXPECT_FALSE(Armature::create("villain"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("villain"), std::string::npos);
    auto hero = Armature::create("hero");
    EXPECT_FALSE(hero->getAnimation()->play("dance"));
    EXPECT_FALSE(hero->getAnimation()->playByIndex(7));
    // One line from the unknown armature plus one from each refused play makes three, so creating
    // the valid hero logged nothing.
    EXPECT_EQ(lines.size(), 3u);
}

TEST(ArmatureFile, RejectsMalformedFilesWithAReason) {
    // Here words is a fragment that the error has to contain, so the rest of a message can be
    // reworded freely. Each row is meant to fail for one reason, such as a key at frame 9 in a
    // movement of 5 frames.
    struct Case {
        const char* json;
        const char* words;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "top level"},
        {R"({"version": 2, "armatures": []})", "version 2"},
        {R"({"armatures": {}})", "\"armatures\" must be an array"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "parent": "x"}]}]})", "does not exist"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "parent": "c"}, {"name": "c", "parent": "b"}]}]})",
         "cycle"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}, {"name": "b"}]}]})", "unique"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "x": "left"}]}]})",
         "\"x\" must be a number"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}], "movements": [{"name": "m", "duration": 0}]}]})",
         "at least 1 frame"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}], "movements": [{"name": "m", "duration": 5,
            "tracks": {"b": [{"frame": 3}, {"frame": 2}]}}]}]})",
         "ascending"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}], "movements": [{"name": "m", "duration": 5,
            "tracks": {"b": [{"frame": 9}]}}]}]})",
         "outside 0..5"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b"}], "movements": [{"name": "m", "duration": 5,
            "tracks": {"z": []}}]}]})",
         "no such bone"},
        {R"({"armatures": [{"name": "a", "bones": [{"name": "b", "displays": ["p"]}], "movements": [{"name": "m",
            "duration": 5, "tracks": {"b": [{"frame": 1, "display": 3}]}}]}]})",
         "display 3"},
    };
    for (const Case& c : cases) {
        // Both outputs are new for each row, so an error left by an earlier row cannot satisfy a
        // later one.
        ArmatureFileData data;
        std::string error;
        EXPECT_FALSE(parseArmatureFile(c.json, &data, &error)) << c.json;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.json << " -> " << error;
    }
}

// The text is invalid in any case, as its brackets are never closed. What matters is that the
// parser returns with an error instead of exhausting the stack.
TEST(ArmatureFile, DeeplyNestedJsonIsRejectedNotAStackOverflow) {
    // A million open brackets: a recursive parse would run out of stack long before the end.
    const std::string json = "{\"armatures\": " + std::string(1000000, '[');
    ArmatureFileData data;
    std::string error;
    EXPECT_FALSE(parseArmatureFile(json, &data, &error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
}

TEST(ArmatureFile, MissingOrCorruptFilesLogOneLineAndRegisterNothing) {
    const servicestest::TempFolder folder;
    const std::string& dir = folder.path();
    // The temporary stream closes at the end of this statement, so the truncated text is on disk
    // before it is loaded.
    std::ofstream(dir + "/broken.json") << R"({"armatures": [{"name": "broken", "bones": )";
    FileUtils::shared().setResourceRoot(dir);
    FileUtils::shared().setSearchPaths({""});
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* file : {"absent.json", "broken.json"}) {
        lines.clear();
        EXPECT_FALSE(ArmatureDataManager::shared().addArmatureFileInfo("", "", file));
        ASSERT_EQ(lines.size(), 1u) << file;
        EXPECT_NE(lines[0].find(file), std::string::npos);
    }
    // The broken file gives its armature's name before the text breaks off, so a loader that
    // registered data while still parsing would be caught here.
    EXPECT_FALSE(ArmatureDataManager::shared().getArmature("broken"));
    setLogSink(nullptr);
}

}  // namespace
