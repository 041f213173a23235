// An installed copy: `cmake --install` of this build under a temporary prefix runs headless from
// another folder and finds its assets beside itself, in PREFIX/share/tetherline.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, AnInstalledCopyRunsHeadlessFromAnotherFolderOnItsOwnAssets) {
    fs::path dir = fs::temp_directory_path() / ("tetherline_install_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "elsewhere");
    fs::path prefix = dir / "prefix";
    fs::path build = fs::path(TETHERLINE_BINARY).parent_path();
    ASSERT_EQ(Shell("cmake --install " + build.string() + " --prefix " + prefix.string() + " >" +
                    (dir / "install.txt").string() + " 2>&1"),
              0)
        << ReadText(dir / "install.txt");
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "tetherline"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "tetherline" / "assets" / "scenes" / "build.json"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "icons" / "hicolor" / "512x512" / "apps" / "tetherline.png"));
    std::string desktop = ReadText(prefix / "share" / "applications" / "tetherline.desktop");
    EXPECT_NE(desktop.find("Exec=tetherline\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("Icon=tetherline\n"), std::string::npos) << desktop;

    // A scene only the installed copy has: found, it can only have come from the prefix, not
    // from the source tree the program was built from.
    fs::path scenes = prefix / "share" / "tetherline" / "assets" / "scenes";
    fs::copy_file(scenes / "Level1.json", scenes / "OnlyInstalled.json");
    const std::string report = (dir / "report.json").string();
    ASSERT_EQ(Shell("cd " + (dir / "elsewhere").string() + " && " + (prefix / "bin" / "tetherline").string() +
                    " --headless --seconds 1 --scene OnlyInstalled --data-dir " + (dir / "data").string() +
                    " --report " + report + " 2>" + (dir / "err.txt").string()),
              0)
        << ReadText(dir / "err.txt");
    auto json = nlohmann::json::parse(ReadText(report));
    EXPECT_EQ(json["scene"], "OnlyInstalled");
    EXPECT_EQ(json["frames"], 60);
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "nothing is written where it was started";
    fs::remove_all(dir);
}

}  // namespace
