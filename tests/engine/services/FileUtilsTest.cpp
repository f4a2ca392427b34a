#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "engine/services/FileUtils.h"

using servicestest::LogCapture;
using servicestest::TempFolder;

namespace {

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::mkdir(root.file("512").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(root.file("sub").c_str(), 0755), 0);
        root.write("512/both.png", "hd");
        root.write("both.png", "sd");
        root.write("top-only.png", "top");
        root.write("sub/inner.txt", "inner");
        files.setResourceRoot(root.path());
        files.setSearchPaths({"512/", ""});
    }
    void TearDown() override { files.setSearchPaths({""}); }

    TempFolder root;
    TempFolder elsewhere;
    engine::FileUtils& files = engine::FileUtils::shared();
};

}  // namespace

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    EXPECT_EQ(files.fullPathForFilename("both.png"), root.path() + "/512/both.png");
    EXPECT_EQ(files.getStringFromFile("both.png"), "hd");
    EXPECT_EQ(files.fullPathForFilename("top-only.png"), root.path() + "/top-only.png");
    EXPECT_EQ(files.getStringFromFile("sub/inner.txt"), "inner");

    files.setSearchPaths({"", "512"});  // a missing trailing slash is added
    EXPECT_EQ(files.getStringFromFile("both.png"), "sd");

    // An absolute search path is used as it is, not under the root.
    elsewhere.write("both.png", "abs");
    files.setSearchPaths({elsewhere.path(), ""});
    EXPECT_EQ(files.getStringFromFile("both.png"), "abs");
}

TEST_F(FileUtilsTest, AbsoluteNamesAreUsedAsTheyAre) {
    elsewhere.write("out.txt", std::string("a\0b", 3));
    std::vector<unsigned char> bytes = files.getFileData(elsewhere.file("out.txt"));
    EXPECT_EQ(bytes, (std::vector<unsigned char>{'a', 0, 'b'}));
    EXPECT_TRUE(files.isFileExist(elsewhere.file("out.txt")));
    EXPECT_FALSE(files.isFileExist(elsewhere.file("none.txt")));
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersGiveNothing) {
    LogCapture logs;
    EXPECT_EQ(files.fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(files.isFileExist("missing.png"));
    EXPECT_TRUE(files.getFileData("missing.png").empty());
    EXPECT_EQ(files.getStringFromFile(""), "");
    // A folder is not a file.
    EXPECT_FALSE(files.isFileExist("sub"));
}

TEST_F(FileUtilsTest, NamesThatClimbOutOfTheRootAreRefused) {
    // A real file beside the root folder, so a refusal is not just a missing file.
    std::string probe = root.path().substr(root.path().find_last_of('/') + 1) + "-probe.txt";
    root.write("../" + probe, "outside");
    const std::string refused[] = {"../" + probe, "sub/../../" + probe, "./../" + probe, "..",
                                   "512/../../" + probe};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        LogCapture logs;
        EXPECT_EQ(files.fullPathForFilename(name), "");
        EXPECT_TRUE(files.getFileData(name).empty());
        ASSERT_FALSE(logs.lines().empty());
        EXPECT_NE(logs.lines()[0].find("refused"), std::string::npos);
    }
    std::remove(root.file("../" + probe).c_str());
    // Climbing back within the name is harmless.
    EXPECT_EQ(files.getStringFromFile("sub/../top-only.png"), "top");
}

TEST_F(FileUtilsTest, WritablePathIsCreatedWithTrailingSlash) {
    std::string nested = elsewhere.file("a/b/c");
    files.setWritablePath(nested);
    EXPECT_EQ(files.getWritablePath(), nested + "/");
    struct stat st;
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Removed behind our back: asking again makes it anew.
    ASSERT_EQ(::rmdir(nested.c_str()), 0);
    EXPECT_EQ(files.getWritablePath(), nested + "/");
    EXPECT_EQ(::stat(nested.c_str(), &st), 0);
}

TEST_F(FileUtilsTest, ARelativeRootGivesAbsoluteFullPathsThatResolveAgain) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(root.path().c_str()), 0);
    files.setResourceRoot("sub");
    files.setSearchPaths({""});
    std::string full = files.fullPathForFilename("inner.txt");
    EXPECT_EQ(full, root.path() + "/sub/inner.txt");
    // Loaders look a full path up again (an atlas's texture beside its plist): it must name the same file.
    EXPECT_EQ(files.getStringFromFile(full), "inner");
    ASSERT_EQ(::chdir(cwd), 0);
}
