// `riverpop` runs the headless commands itself and hands the window to riverpop-window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/Text.h"

namespace riverpop {
namespace {

namespace fs = std::filesystem;

TEST(WindowLauncherTest, TheHeadlessProgramLoadsNoWindowOrPictureLibrary) {
    support::TempDir dir("riverpop-launcher");
    // The dynamic loader lists what it would load and stops there.
    std::string cmd = "LD_TRACE_LOADED_OBJECTS=1 '" + std::string(RIVERPOP_BINARY) + "' >'" +
                      dir.file("libs") + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string libs = support::ReadFile(dir.file("libs"));
    // Finding the C library proves that the loader really wrote its list; an empty file would pass
    // all the checks below.
    ASSERT_NE(libs.find("libc.so"), std::string::npos) << libs;
    // The names carry no version number, so any version of these libraries is caught.
    for (const char* heavy : {"libSDL2", "librsvg", "libcairo", "libgio", "libX11"})
        EXPECT_EQ(libs.find(heavy), std::string::npos) << heavy << " in:\n" << libs;
}

TEST(WindowLauncherTest, AWindowCommandWithoutTheWindowProgramSaysWhatIsMissing) {
    support::TempDir dir("riverpop-launcher");
    fs::path lone = dir.file("riverpop");
    // The copy stands alone in a fresh folder, so no window program lies beside it.
    fs::copy_file(RIVERPOP_BINARY, lone);
    for (const char* args : {"--level 1", "screenshot --level 1 --out x.png"}) {
        std::string cmd = "'" + lone.string() + "' " + args + " >'" + dir.file("out") + "' 2>'" +
                          dir.file("err") + "' </dev/null";
        // The result is a wait status, not an exit code: WEXITSTATUS means something only after
        // WIFEXITED has ruled out an end by signal.
        int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << args;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
        std::string err = support::ReadFile(dir.file("err"));
        EXPECT_NE(err.find("riverpop-window is missing"), std::string::npos) << err;
        // One newline means the message is a single line, with nothing printed after it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The headless commands need nothing beside it.
    std::string cmd = "'" + lone.string() + "' --version >'" + dir.file("out") + "'";
    // The same lone copy is used, so success here shows that only the window commands depend on
    // the neighbour.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(support::ReadFile(dir.file("out")).find("riverpop "), std::string::npos);
}

}  // namespace
}  // namespace riverpop
