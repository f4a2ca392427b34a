/*
 * Tests an action that plays another action in jumps, and the sprite shader programs with their
 * pixel-buffer counterparts. RecordingMove sits inside a StepAction and logs what it is handed, so
 * the jump frames can be compared with a float clock kept by the test. The shader tests go through
 * the process-wide ShaderCache; those that look at cached programs empty it first, because
 * programs and their uniforms outlive a single test. The last test writes GLSL sources to the
 * build folder and runs glslangValidator on them, which must be on the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/Texture.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Node.h"
#include "engine/shaders/ShaderCache.h"
#include "nubrix/Shader.h"
#include "nubrix/StepAction.h"

namespace {

// Records every step the inner action receives.
class RecordingMove : public engine::MoveBy {
  public:
    // The move covers 100 units along x in d seconds. The steps vector is borrowed through a raw
    // pointer, so it must outlive the action.
    static engine::Ptr<RecordingMove> create(float d, std::vector<float>* steps) {
        engine::Ptr<RecordingMove> m(new RecordingMove());
        m->init(d, engine::Vec2(100, 0));
        m->steps_ = steps;
        return m;
    }
    void step(float dt) override {
        steps_->push_back(dt);
        engine::MoveBy::step(dt);
    }
    std::vector<float>* steps_ = nullptr;
};

}  // namespace

TEST(StepAction, JumpsOnceEachQuarterOnASixtyHertzClock) {
    std::vector<float> steps;
    engine::Ptr<engine::Node> node = engine::Node::create();
    engine::Ptr<Nubrix::StepAction> action =
        Nubrix::StepAction::create(RecordingMove::create(1.0f, &steps), 4);
    ASSERT_TRUE(action);
    // The wrapper reports a duration of 0 although its inner action lasts 1 s, so its end has to
    // be found through isDone.
    EXPECT_FLOAT_EQ(0.0f, action->getDuration());
    action->startWithTarget(node.get());
    std::vector<int> frames;  // frame numbers (1-based) at which the inner action jumped
    // isDone should end the loop near frame 61; the cap of 70 keeps an action that never finishes
    // from hanging the test.
    for (int frame = 1; frame <= 70 && !action->isDone(); ++frame) {
        std::size_t before = steps.size();
        action->step(1.0f / 60);
        if (steps.size() > before) frames.push_back(frame);
    }
    // The first frames at which the single-precision elapsed time exceeds 0.25, 0.5, 0.75 and 1.0 s
    // (about frames 16, 31, 46 and 61; the float sum decides exactly which).
    std::vector<int> expected;
    // This repeats the float additions of 1/60 so that its rounding matches; computing frame / 60
    // directly could place a jump one frame off.
    float elapsed = 0;
    for (int frame = 1, k = 1; frame <= 70 && k <= 4; ++frame) {
        elapsed += 1.0f / 60;
        // The comma puts both expressions under the if, so k moves to the next quarter only once
        // the current one has its frame.
        if (elapsed > 1.0f * k / 4) expected.push_back(frame), ++k;
    }
    EXPECT_EQ(expected, frames);
    ASSERT_EQ(4u, steps.size());
    // The inner action is handed exactly a quarter of its second at each jump, not the slightly
    // larger time that has elapsed. Four times 0.25 is 1.0, which brings the node to x = 100.
    for (float s : steps) EXPECT_FLOAT_EQ(0.25f, s);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(16 + 15 * int(i), expected[i], 1);
    EXPECT_TRUE(action->isDone());
    EXPECT_NEAR(100.0f, node->getPosition().x, 1e-3);

    // Copies and reverses wrap a copy / the reverse of the inner action with the same step count.
    auto copy = engine::ptr_cast<Nubrix::StepAction>(action->clone());
    ASSERT_TRUE(copy);
    // A shared inner action would let the copy and the original disturb each other's progress.
    EXPECT_NE(action->getInner(), copy->getInner());
    auto back = engine::ptr_cast<Nubrix::StepAction>(action->reverse());
    ASSERT_TRUE(back);
    EXPECT_FALSE(Nubrix::StepAction::create(nullptr, 4));
}

TEST(Shader, ProgramsAreCachedByKeyWithTheirBindings) {
    // Emptying the cache makes the programs get built here, whatever earlier tests left behind.
    engine::ShaderCache::shared().removeAll();
    // 3 selects no program, and the answer is null.
    EXPECT_EQ(nullptr, Nubrix::Shader::getShader(3));
    engine::ShaderProgram* multi = Nubrix::Shader::getShader(Nubrix::Shader::SHADER_MULTITEXTURE);
    ASSERT_NE(nullptr, multi);
    EXPECT_EQ(multi, engine::ShaderCache::shared().getProgram("nubrix_multitexture"));
    EXPECT_EQ(3, multi->attribLocation("a_texCoord2"));
    EXPECT_EQ(std::vector<float>{1}, multi->uniform("u_texture2"));
    EXPECT_TRUE(multi->linked());
    EXPECT_EQ(multi, Nubrix::Shader::getShader(1));

    // pixel_size comes from the first sprite given the outline program and stays for every later one.
    engine::Ptr<engine::Sprite> small = engine::Sprite::createWithTexture(
        engine::Texture::createWithPixels(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4, 1.0f));
    engine::Ptr<engine::Sprite> large = engine::Sprite::createWithTexture(
        engine::Texture::createWithPixels(std::vector<uint8_t>(16 * 8 * 4, 255), 16, 8, 1.0f));
    // The small texture is 4x4, giving 1/4 = 0.25 on both axes. The 16x8 one would give 0.0625 and
    // 0.125, so finding 0.25 afterwards proves that the second call left the uniform alone.
    Nubrix::Shader::setShader(small.get(), 2);
    Nubrix::Shader::setShader(large.get(), 2);
    EXPECT_EQ("nubrix_outline", large->getProgramKey());
    engine::ShaderProgram* outline = engine::ShaderCache::shared().getProgram("nubrix_outline");
    ASSERT_NE(nullptr, outline);
    EXPECT_EQ((std::vector<float>{0.25f, 0.25f}), outline->uniform("pixel_size"));
    EXPECT_EQ(0, outline->attribLocation("a_position"));
    EXPECT_EQ(1, outline->attribLocation("a_color"));
    EXPECT_EQ(2, outline->attribLocation("a_texCoord"));

    // The number 1 gives a sprite nubrix_lightmap, while getShader(1) above returned
    // nubrix_multitexture. The lightmap program has no a_texCoord2, hence the location -1.
    Nubrix::Shader::setShader(small.get(), 1);
    EXPECT_EQ("nubrix_lightmap", small->getProgramKey());
    EXPECT_EQ(-1, engine::ShaderCache::shared().getProgram("nubrix_lightmap")->attribLocation("a_texCoord2"));
    // An unknown number leaves the sprite with the program it had.
    Nubrix::Shader::setShader(small.get(), 7);
    EXPECT_EQ("nubrix_lightmap", small->getProgramKey());
}

TEST(Shader, SoftwareFormsOfGreyAndOutline) {
    engine::ShaderCache::shared().removeAll();
    Nubrix::Shader::getShader(0);
    std::vector<uint8_t> px = {200, 100, 50, 77};
    ASSERT_TRUE(engine::convertPixels("nubrix_grayscale", px, 1, 1));
    // The weighted sum is 60 + 59 + 5.5 = 124.5, and adding 0.5 lands on the edge between 124 and
    // 125. The expected value is therefore computed in float instead of being written out. Alpha,
    // 77, passes through unchanged.
    uint8_t grey = static_cast<uint8_t>(0.3f * 200 + 0.59f * 100 + 0.11f * 50 + 0.5f);
    EXPECT_EQ((std::vector<uint8_t>{grey, grey, grey, 77}), px);

    // A 3x3 picture with one opaque centre: its eight neighbours become the black outline.
    std::vector<uint8_t> img(3 * 3 * 4, 0);
    // Pixel 4 is row 1, column 1, at 4 bytes per pixel: byte 16 is its red and byte 19 its alpha.
    img[4 * 4 + 0] = 255, img[4 * 4 + 3] = 255;
    ASSERT_TRUE(engine::convertPixels("outline", img, 3, 3));
    for (int i = 0; i < 9; ++i) {
        if (i == 4) {
            EXPECT_EQ(255, img[i * 4 + 0]);
        } else {
            EXPECT_EQ(0, img[i * 4 + 0]) << i;
            EXPECT_EQ(255, img[i * 4 + 3]) << i;
        }
    }
    std::vector<uint8_t> untouched = {1, 2, 3, 4};
    EXPECT_FALSE(engine::convertPixels("nubrix_lightmap_unknown", untouched, 1, 1));
    // A 2x2 picture needs 16 bytes but the buffer holds 4; a refused conversion must also leave
    // the buffer as it was.
    EXPECT_FALSE(engine::convertPixels("grayscale", untouched, 2, 2));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), untouched);
}

TEST(Shader, SourcesAreValidGlslEs100) {
    struct Stage {
        const char* name;
        const char* source;
    } stages[] = {
        {"frag_grayscale.frag", Nubrix::Shader::frag_grayscale},
        {"frag_outline.frag", Nubrix::Shader::frag_outline},
        {"frag_multitexture.frag", Nubrix::Shader::frag_multitexture},
        {"vert_multitexture.vert", Nubrix::Shader::vert_multitexture},
        {"position_texture.vert", engine::ShaderCache::positionTextureVertex()},
    };
    for (const Stage& s : stages) {
        std::string path = std::string(ZILVO_BINARY_DIR) + "/" + s.name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the validator opens it. The file extension tells the validator which shader stage to
        // check.
        std::ofstream(path) << s.source;
        std::string command = "glslangValidator '" + path + "' > '" + path + ".log' 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << s.name << ": see " << path << ".log";
    }
}
