/*
 * These tests run Resources against a small folder tree written to the temporary directory for
 * each test and deleted afterwards. The tree has an assets root and a second folder, "mine", that
 * a test can map over part of it, so a result shows which folder a name led to. From there the
 * checks go through name resolution, whole-file reads, the search for the assets folder, the
 * refusals of readTextFile and the clip registry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AudioClip.h"
#include "engine/Resources.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A NUL and a CR must come through untouched.
const std::string kText("MODE 1\r\n\0x", 10);

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own folder: the tests run side by side in separate processes.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(::testing::TempDir()) / (std::string("riverpop-resources-") + info->name() +
                                                 "-" + std::to_string(::getpid()));
        // A killed run leaves its tree behind and a process id can come round again, so old
        // contents are cleared first; a missing folder is no error here.
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Levels");
        // This also creates "mine" itself, which the stream for 3.txt needs, since opening a file
        // does not create its folder.
        fs::create_directories(root / "mine" / "7.txt");  // a folder, not a text
        std::ofstream(root / "assets" / "Levels" / "7.txt", std::ios::binary) << kText;
        std::ofstream(root / "mine" / "3.txt", std::ios::binary) << "mine";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(ResourcesTest, ReadsTextFilesByteForByte) {
    Resources resources((root / "assets").string() + "/");
    EXPECT_EQ(resources.loadText("Levels/7"), kText);
    EXPECT_EQ(resources.loadText("Levels/8"), std::nullopt);
}

TEST_F(ResourcesTest, MappedFolderReplacesOnlyWholePathParts) {
    Resources resources((root / "assets").string());
    resources.setFolder("Levels", (root / "mine").string() + "/");
    EXPECT_EQ(resources.resolve("Levels/3", ".txt"), (root / "mine" / "3.txt").string());
    // "LevelsX" starts with the mapped name but is a different path part, so it stays under
    // assets.
    EXPECT_EQ(resources.resolve("LevelsX/3", ".txt"),
              (root / "assets" / "LevelsX" / "3.txt").string());
    EXPECT_EQ(resources.resolve("sprites/ball", ".svg"),
              (root / "assets" / "sprites" / "ball.svg").string());
    EXPECT_EQ(resources.loadText("Levels/3"), std::string("mine"));
    // assets/Levels/7.txt does exist, so this also shows that a mapped folder hides the assets one
    // and is not merely searched first.
    EXPECT_EQ(resources.loadText("Levels/7"), std::nullopt) << "a folder is no text resource";

    // Both mappings match "Levels/extra/7" and the longer one must win: it leads to
    // assets/Levels/7.txt, while "Levels" alone would lead to mine/extra/7.txt, which does not
    // exist.
    resources.setFolder("Levels/extra", (root / "assets" / "Levels").string());
    EXPECT_EQ(resources.loadText("Levels/extra/7"), kText);
}

TEST_F(ResourcesTest, AssetsOverrideWinsAndTheFallbackExists) {
    EXPECT_EQ(Resources::locateAssets("somegame", "/some/where", "somegame"), "/some/where");
    std::string found = Resources::locateAssets("somegame", "", "somegame");
    EXPECT_TRUE(fs::is_directory(found)) << found;
    EXPECT_EQ(Resources::defaultAssetsDir(), RIVERPOP_SOURCE_ASSETS);
}

// A text is read only from a regular file and only up to its limit; anything else says
// what it is instead, at once (a named pipe without a writer must not block).
TEST_F(ResourcesTest, ReadsOnlyRegularFilesUpToTheLimit) {
    using Status = Resources::TextRead::Status;
    const fs::path dir = root / "assets" / "Levels";
    // 16 and 17 bytes lie on either side of the limit of 16 used below, so an off-by-one in either
    // direction fails.
    std::ofstream(dir / "16.txt", std::ios::binary) << std::string(16, 'x');
    std::ofstream(dir / "17.txt", std::ios::binary) << std::string(17, 'x');
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    // Reading this would never reach an end, so it must be refused by its kind and not by its
    // size.
    fs::create_symlink("/dev/zero", dir / "zero.txt");
    fs::create_symlink(dir / "16.txt", dir / "link.txt");
    fs::create_symlink(dir / "nowhere.txt", dir / "dangling.txt");
    // Unreadable although it exists: no read permission, or (for root, who ignores
    // permissions) a file whose reads fail.
    std::string unreadable = (dir / "locked.txt").string();
    // The text is shorter than the limit, so size cannot be why it is refused. The temporary
    // stream closes at the end of this statement, before the permissions go.
    std::ofstream(unreadable) << "MODE 0";
    ::chmod(unreadable.c_str(), 0);
    if (::geteuid() == 0) unreadable = "/proc/self/mem";

    struct Case {
        std::string file;
        Status status;
        const char* reason;
    };
    const Case cases[] = {
        {(dir / "16.txt").string(), Status::Ok, ""},
        {(dir / "link.txt").string(), Status::Ok, ""},
        {(dir / "17.txt").string(), Status::TooLarge, "is larger than the 16 bytes limit"},
        {(dir / "pipe.txt").string(), Status::NotAFile, "is a named pipe, not a text file"},
        {(dir / "zero.txt").string(), Status::NotAFile, "is a device, not a text file"},
        {dir.string(), Status::NotAFile, "is a directory, not a text file"},
        {(dir / "none.txt").string(), Status::Missing, "is missing"},
        {(dir / "dangling.txt").string(), Status::Missing, "is missing"},
        {unreadable, Status::Unreadable, "exists but cannot be read ("},
    };
    for (const Case& c : cases) {
        Resources::TextRead r = Resources::readTextFile(c.file, 16);
        EXPECT_EQ(r.status, c.status) << c.file;
        // rfind with position 0 asks whether the reason starts with the expected text. The empty
        // text of the Ok rows matches anything, and the unreadable row leaves open what follows
        // its bracket.
        EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << c.file << ": " << r.reason;
        if (r.ok()) {
            EXPECT_EQ(r.text, std::string(16, 'x'));
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_EQ(r.text, "");
            EXPECT_EQ(r.error, c.file + " " + r.reason);
        }
    }
    Resources resources((root / "assets").string());
    // The limit is inclusive: 17 bytes pass with a limit of 17.
    EXPECT_EQ(resources.readText("Levels/17", 17).text, std::string(17, 'x'));
    EXPECT_EQ(resources.loadText("Levels/pipe"), std::nullopt);
}

TEST_F(ResourcesTest, ClipsAreFoundByName) {
    Resources resources((root / "assets").string());
    auto clip = std::make_shared<AudioClip>();
    clip->name = "pops";
    resources.registerClip("pops", clip);
    EXPECT_EQ(resources.clip("pops"), clip);
    EXPECT_EQ(resources.clip("missing"), nullptr);
}

}  // namespace
}  // namespace eng
