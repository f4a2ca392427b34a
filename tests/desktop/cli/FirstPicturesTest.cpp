/*
 * Builds a small folder of real files for each test and checks two steps: which picture paths a
 * note may name, and how the note itself is read. The first test passes note text straight to
 * acceptedFirstPictures with a screen name and the resources folder, and compares the list it
 * returns. The second works on the note's own path and changes what lies there step by step, so
 * its lines depend on their order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/cli/FirstPictures.h"

namespace {

using desktop::acceptedFirstPictures;
using desktop::firstPicturesText;
using desktop::readFirstPicturesNote;

// A folder with resources/1024/{title,alert}.png, resources/1024/notes.txt, a folder named like a picture
// and, beside resources/, outside.png.
class FirstPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zilvo-first-pictures-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        resources = dir + "/resources";
        // The slash at the end is part of the value: file names are appended to set directly,
        // while dir and resources need one added.
        set = resources + "/1024/";
        ASSERT_EQ(::mkdir(resources.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(set.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((set + "folder.png").c_str(), 0755), 0);
        for (const std::string& file :
             {set + "title.png", set + "alert.png", set + "notes.txt", dir + "/outside.png"})
            std::ofstream(file) << "picture";
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string dir, resources, set;
};

TEST_F(FirstPictures, OnlyPicturesInsideTheResourcesForThisScreenAreTaken) {
    const std::string title = set + "title.png", alert = set + "alert.png";
    // The link's own path lies inside the resources and ends in .png; only its target is outside.
    // A check of the path's text alone would accept it.
    ASSERT_EQ(::symlink((dir + "/outside.png").c_str(), (set + "link.png").c_str()), 0);
    struct Case {
        const char* what;
        std::string text, screen;
        std::vector<std::string> taken;
    };
    // Refusal works at two levels. A wrong screen name or too long a note gives an empty list even
    // when its paths are good, while a bad path is dropped alone: gone.png followed by title.png
    // still gives title.png.
    const std::vector<Case> cases = {
        {"the note as the game writes it", firstPicturesText("menu", {title, alert}), "menu", {title, alert}},
        {"a note for another screen", firstPicturesText("menu", {title}), "battle", {}},
        {"no screen asked for", firstPicturesText("", {title}), "", {}},
        {"the screen's name must be the whole first line", "menu2\n" + title + "\n", "menu", {}},
        {"no last newline", "menu\n" + title, "menu", {title}},
        {"a relative path", "menu\nresources/1024/title.png\n", "menu", {}},
        {"not a picture", "menu\n" + set + "notes.txt\n", "menu", {}},
        {"a folder", "menu\n" + set + "folder.png\n", "menu", {}},
        {"a missing file", "menu\n" + set + "gone.png\n" + title + "\n", "menu", {title}},
        {"dots out of the resources", "menu\n" + set + "../../outside.png\n", "menu", {}},
        {"a link out of the resources", "menu\n" + set + "link.png\n", "menu", {}},
        {"a file beside the resources", "menu\n" + dir + "/outside.png\n", "menu", {}},
        {"a folder whose name starts like the resources'",
         "menu\n" + dir + "/resources-old/x.png\n",
         "menu",
         {}},
        {"at most four",
         firstPicturesText("menu", {title, title, title, title, title, title}),
         "menu",
         {title, title, title, title}},
        {"too long a note", firstPicturesText("menu", {title}) + std::string(5000, '\n'), "menu", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acceptedFirstPictures(c.text, c.screen, resources), c.taken) << c.what;
    // With no resources folder nothing can lie inside it, so even the existing title.png is
    // refused.
    EXPECT_TRUE(acceptedFirstPictures(firstPicturesText("menu", {title}), "menu", dir + "/none").empty())
        << "no resources folder";
}

TEST_F(FirstPictures, TheNoteIsReadOnlyFromAShortRegularFileAndNeverWaitsForAWriter) {
    const std::string note = desktop::firstPicturesFile(dir);
    std::string text;
    EXPECT_FALSE(readFirstPicturesNote(note, &text)) << "no note yet";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(note) << "menu\n/x.png\n";
    ASSERT_TRUE(readFirstPicturesNote(note, &text));
    EXPECT_EQ(text, "menu\n/x.png\n");
    std::ofstream(note) << std::string(5000, 'x');
    EXPECT_FALSE(readFirstPicturesNote(note, &text)) << "too long";
    // mkfifo fails when the path already exists, so the long note has to go first.
    ASSERT_EQ(std::remove(note.c_str()), 0);
    ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0);
    EXPECT_FALSE(readFirstPicturesNote(note, &text)) << "a FIFO, which would block a plain open";
    EXPECT_FALSE(readFirstPicturesNote(dir, &text)) << "a folder";
}

}  // namespace
