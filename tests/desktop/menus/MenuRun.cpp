/*
 * Gives each menu test a fresh folder, runs zilvo there as a child process, and reads back the
 * JSON its script dumped. The two finders then search the dumped node tree depth first, parent
 * before children, and point into the document, which must outlive the result.
 */
#include "MenuRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "DriverSupport.h"

using driver::readFile;

void MenuRun::SetUp() {
    dir = driver::makeTempFolder();
}

void MenuRun::TearDown() {
    driver::removeFolder(dir);
}

int MenuRun::run(const std::string& name, const std::string& script, const std::string& data,
                 const std::string& extra, std::string* err) {
    // The name keys both the script and its stderr file, so a second run under the same name in
    // one test overwrites the first one's.
    const std::string file = path(name + ".txt");
    std::ofstream(file) << script;
    const std::string command = std::string(ZILVO_BINARY_DIR) +
                                "/zilvo --headless --seed 3 --clock 1700000000 --data-dir " + path(data) +
                                " --script " + file + " " + extra + " 2>" + file + ".err";
    const int status = std::system(command.c_str());
    if (err) *err = readFile(file + ".err");
    // The status from system() is encoded, so the exit code has to be extracted; a run ended by a
    // signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

rapidjson::Document MenuRun::dump(const std::string& name) const {
    rapidjson::Document document;
    document.Parse(readFile(path(name)).c_str());
    if (document.HasParseError()) document.SetNull();
    return document;
}

const rapidjson::Value* findVisibleFrame(const rapidjson::Value& node, const std::string& frame) {
    // A hidden node ends the search of its whole subtree.
    if (!node.IsObject() || !node["visible"].GetBool()) return nullptr;
    if (node.HasMember("frame") && frame == node["frame"].GetString()) return &node;
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            if (const rapidjson::Value* found = findVisibleFrame(child, frame)) return found;
    return nullptr;
}

const rapidjson::Value* findLabel(const rapidjson::Value& node) {
    if (!node.IsObject()) return nullptr;
    if (std::string(node["class"].GetString()) == "engine::Label") return &node;
    if (node.HasMember("children"))
        for (const auto& child : node["children"].GetArray())
            if (const rapidjson::Value* found = findLabel(child)) return found;
    return nullptr;
}
