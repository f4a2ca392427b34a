// The shot with its real picture: scaled to the skill's area at the hero's level, playing once and leaving.
#include "../widgets/ScreenFixture.h"
#include "engine/audio/AudioEngine.h"
#include "state/MXCharacter.h"
#include "state/MXSkill.h"

namespace {

using ShootActionTest = ScreenTest;

// Runs the same hero at the lowest and a high level, so the size is seen to follow the skill's
// area and not the picture's own size.
TEST_F(ShootActionTest, ThePictureCoversTheAreaAndTheShotLeavesAfterItsAnimation) {
    engine::Ptr<MXCharacter> hero = MXGameConfig::getCharacter("02");
    ASSERT_TRUE(hero);
    struct Case {
        long exp;
        int level;
    };
    for (const Case& c : {Case{0, 1}, Case{10050, 10}}) {
        hero->setExp(c.exp);
        // Both rounds share one hero, so `cooldown` is called before each new shot is requested.
        hero->cooldown();
        ASSERT_EQ(hero->getLevel(), c.level);
        engine::Size area = hero->getSkill()->getEffectiveArea(c.level);
        MXShootAction* shot = hero->getSkillShoot();
        ASSERT_NE(shot, nullptr);
        EXPECT_NE(shot->getTexture(), nullptr) << "the hit animation's first frame";
        shot->setPosition(400, 300);
        root->addChild(shot);
        engine::Rect box = shot->getBoundingBox();
        EXPECT_NEAR(box.size.width, area.width, 0.01f);
        EXPECT_NEAR(box.size.height, area.height, 0.01f);
        // The shot is placed at x = 400, so a centred box has to begin half a width to the left of
        // it.
        EXPECT_NEAR(box.origin.x, 400 - area.width / 2, 0.01f) << "centred on the touch";
        EXPECT_NEAR(shot->getRadius(), area.width / 2, 0.01f);
        EXPECT_EQ(shot->getType(), hero->getSkill()->getType());

        // The animation must outlast the first 0.2 seconds and be over by 0.4, when the shot has
        // taken itself off the root.
        shot->shoot();
        step(0.2f);
        EXPECT_EQ(shot->getParent(), root.get()) << "still playing";
        step(0.2f);
        EXPECT_EQ(shot->getParent(), nullptr) << "gone when its animation ends";
    }
}

TEST_F(ShootActionTest, TheSkillNumberedTwoSoundsTheSlashAndEveryOtherTheShot) {
    // The null engine plays nothing but records its calls, which lets the test read the name of
    // the sound.
    auto audio = std::make_shared<engine::NullAudioEngine>();
    engine::AudioEngine::install(audio);
    struct Case {
        const char* skill;
        const char* sound;
    };
    const Case cases[] = {{"01", "shoot.mp3"}, {"02", "slash.mp3"}, {"03", "shoot.mp3"}, {"04", "shoot.mp3"}};
    for (const Case& c : cases) {
        engine::Ptr<MXSkill> skill =
            MXSkill::create(GameData::sharedGameData()->getSkillDataWithKey(c.skill));
        ASSERT_TRUE(skill) << c.skill;
        engine::Ptr<MXShootAction> shot = MXShootAction::create(skill, 1);
        root->addChild(shot);
        // Clearing right before `shoot` and comparing the whole list proves that one shot makes
        // exactly one sound.
        audio->calls.clear();
        shot->shoot();
        EXPECT_EQ(audio->calls, std::vector<std::string>{std::string("playEffect ") + c.sound}) << c.skill;
    }
    // The engine installed is global, so the recorder is taken out again before other tests run.
    engine::AudioEngine::install(nullptr);
}

}  // namespace
