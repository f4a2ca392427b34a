/*
 * Puts a label with broken UTF-8 into a running scene, dumps the scene as JSON and parses it back.
 * The text read must equal what engine::utf8::sanitized makes of the same bytes.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <string>

#include "desktop/app/SceneQuery.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

TEST(DumpText, IllFormedLabelTextIsWrittenAsReplacementCharacters) {
    engine::setLogToStderr(false);
    engine::Ptr<engine::Scene> scene = engine::Scene::create();
    // A surrogate, an overlong '/', a code point above U+10FFFF and a stray byte, between good text.
    const std::string bad = "ok\xED\xA0\x80|\xE0\x80\xAF|\xF4\x90\x80\x80|\xFF|\xC3\xA9";
    scene->addChild(engine::Label::create(bad, "fonts/none.ttf", 20));
    engine::Director::shared().runWithScene(scene);
    // The scene is handed to the director and stepped for one frame of 1/60 s before it is dumped.
    engine::Director::shared().step(1.0f / 60);

    const std::string json = desktop::dumpJson(0);
    EXPECT_TRUE(engine::utf8::isValid(json));
    rapidjson::Document document;
    // RapidJSON checks the encoding of strings only when this flag is set; without it, bad bytes
    // would pass the parse.
    document.Parse<rapidjson::kParseValidateEncodingFlag>(json.c_str(), json.size());
    ASSERT_FALSE(document.HasParseError()) << rapidjson::GetParseError_En(document.GetParseError());
    const rapidjson::Value& label = document["nodes"]["children"][0];
    EXPECT_EQ(std::string(label["text"].GetString()), engine::utf8::sanitized(bad));
    // The director is shared by the whole process, so its scene must not stay behind for the next
    // test.
    engine::Director::shared().resetForTests();
}
