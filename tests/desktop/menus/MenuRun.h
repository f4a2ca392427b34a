// A temporary folder and runs of the real zilvo executable in it, for the menu screen tests.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

class MenuRun : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Runs zilvo headless on a script with the given data folder (under the test's folder) and extra
    // arguments (`--start NAME` and the like); returns the exit status, stderr in *err.
    int run(const std::string& name, const std::string& script, const std::string& data,
            const std::string& extra, std::string* err = nullptr);
    // A dump written by a script into the test's folder (a null document when it is not valid JSON).
    rapidjson::Document dump(const std::string& name) const;
    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string dir;
};

// The first visible sprite below node (itself included) that shows one of the frames, or null.
const rapidjson::Value* findVisibleFrame(const rapidjson::Value& node, const std::string& frame);
// The first label below node whose class is engine::Label, in drawing order, or null.
const rapidjson::Value* findLabel(const rapidjson::Value& node);
