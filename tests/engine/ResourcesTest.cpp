#include <gtest/gtest.h>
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
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "Levels");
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
    EXPECT_EQ(resources.resolve("LevelsX/3", ".txt"),
              (root / "assets" / "LevelsX" / "3.txt").string());
    EXPECT_EQ(resources.resolve("sprites/ball", ".svg"),
              (root / "assets" / "sprites" / "ball.svg").string());
    EXPECT_EQ(resources.loadText("Levels/3"), std::string("mine"));
    EXPECT_EQ(resources.loadText("Levels/7"), std::nullopt) << "a folder is no text resource";

    resources.setFolder("Levels/extra", (root / "assets" / "Levels").string());
    EXPECT_EQ(resources.loadText("Levels/extra/7"), kText);
}

TEST_F(ResourcesTest, AssetsOverrideWinsAndTheFallbackExists) {
    EXPECT_EQ(Resources::locateAssets("somegame", "/some/where", "somegame"), "/some/where");
    std::string found = Resources::locateAssets("somegame", "", "somegame");
    EXPECT_TRUE(fs::is_directory(found)) << found;
    EXPECT_EQ(Resources::defaultAssetsDir(), RIVERPOP_SOURCE_ASSETS);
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
