// Real frames: the program's screenshots, drawn offscreen (Mesa in CI) or in a window under Xvfb.
// GL runs in the program, a child process, so Mesa's own leaks at exit are not reported as ours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ColorOnPress.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Starts the program as a child process through the shell, reads back the PNG it wrote and
// compares single pixels with the colours the scene asks for. The ShowcasePixels fixture loads the
// same scene into the test's own world, so expected places and colours come from live components
// and not from copied numbers. The two plain tests cover a machine without GL and a real window
// that gets a real click. Each run works in a named temp directory that is emptied first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
    /// The pixel at screen point (x, y), origin bottom-left.
    Color At(int x, int y) const {
        // Rows run down from the top while y counts up from the bottom, so in a 960 px high
        // picture y = 959 reads row 0 and y = 0 reads row 959. The point must lie inside the
        // picture, which is why the tests assert a size before they read.
        size_t i = (size_t(height - 1 - y) * width + x) * 4;
        return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1};
    }
};

::testing::AssertionResult Close(const Color& got, const Color& want, float tolerance = 3.0f / 255) {
    // The default tolerance is three steps of an 8-bit channel, judged for each channel on its
    // own. Alpha is not compared, as At fills it with 1.
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

Picture ReadPng(const std::string& file) {
    Texture t;
    std::string error;
    Picture p;
    // A missing or unreadable file gives an empty picture of width 0, so the caller's assertion on
    // the width is what reports it.
    if (!Texture::Decode(file, t, error)) return p;
    p.width = t.width();
    p.height = t.height();
    p.rgba = t.pixels();
    return p;
}

std::string TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / name;
    // A screenshot left by an earlier run must not pass for a new one, nor spoil the check that no
    // file was written.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. A shell ended by a signal becomes -1,
    // which matches neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Goes in front of a command as a shell assignment, so it holds for that child alone. The shell
// expands the options already set and the new one is added behind them.
const std::string kChildEnv = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";

std::string ShowcaseCommand(const std::string& dir) {
    return kChildEnv + TETHERLINE_BINARY + " --headless --scene Showcase --seconds 1 --no-analytics --data-dir " + dir;
}

/// The program's headless screenshot of the Showcase after a second, with optional scripted taps.
Picture ShowcaseScreenshot(const std::string& dir, const std::string& taps = "") {
    std::string command = ShowcaseCommand(dir) + " --screenshot " + dir + "/s.png";
    if (!taps.empty()) {
        // The stream is a temporary that closes at the end of this statement, so the script is on
        // disk before the program starts.
        std::ofstream(dir + "/taps.txt") << taps;
        command += " --taps " + dir + "/taps.txt";
    }
    // ASSERT macros cannot be used in a function that returns a value, so a failed run is noted
    // here and the test goes on with whatever ReadPng returns.
    EXPECT_EQ(Shell(command + " 2>" + dir + "/log.txt"), 0);
    return ReadPng(dir + "/s.png");
}

class ShowcasePixels : public ::testing::Test {
protected:
    void SetUp() override {
        // Matches the size of the screenshot, so a screen point computed in this world is also a
        // pixel of the picture.
        Input::SetScreenSize(540, 960);
        ASSERT_TRUE(tw.Load("Showcase"));  // the same scene, undrawn: where things are and their colours
        tw.Step();
    }
    Vector2 ButtonSample() {
        auto* rt = tw.Find("Button")->GetComponent<RectTransform>();
        return rt->ScreenCenter() - Vector2(90, 0);  // on the pill, clear of its label
    }
    testing_support::TestWorld tw;
};

TEST_F(ShowcasePixels, TheSkyFillsTheCornersAndTheBoxShowsItsLitColour) {
    Picture p = ShowcaseScreenshot(TempDir("tetherline_showcase_lit"));
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(Close(p.At(0, 959), cam->backgroundColor()));
    EXPECT_TRUE(Close(p.At(539, 959), cam->backgroundColor()));

    // The front face of the box, lit by the scene's sun and ambient light, too near for fog.
    GameObject* box = tw.Find("Box");
    Vector3 centre = cam->WorldToScreenPoint(box->transform()->position());
    // The box's local -z is its front; turning it by the box's rotation gives the face's normal in
    // the world.
    Vector3 normal = box->transform()->rotation() * Vector3(0, 0, -1);
    Light* sun = tw.Find("Sun")->GetComponent<Light>();
    auto* settings = tw.Find("Environment")->GetComponent<RenderSettings>();
    // The sun's forward is the way its light travels, so it is negated to point back at the sun. A
    // face turned away gives a negative dot product, which is held at 0 so that ambient light
    // remains.
    float lit = std::max(0.0f, Dot(normal, -sun->transform()->forward())) * sun->intensity();
    Color base = box->GetComponent<MeshRenderer>()->sharedMaterial()->color();
    Color want{base.r * (settings->ambientLight.r + sun->color().r * lit),
               base.g * (settings->ambientLight.g + sun->color().g * lit),
               base.b * (settings->ambientLight.b + sun->color().b * lit)};
    EXPECT_TRUE(Close(p.At(int(centre.x), int(centre.y)), want));

    Vector2 at = ButtonSample();
    EXPECT_TRUE(Close(p.At(int(at.x), int(at.y)), tw.Find("Button")->GetComponent<ColorOnPress>()->normalColor));
}

TEST_F(ShowcasePixels, AScriptedPressOnTheButtonChangesItsColour) {
    // The tap happens only in the child process. The fixture's own button is never pressed and
    // just supplies the place to sample and the colour to expect.
    Picture p = ShowcaseScreenshot(TempDir("tetherline_showcase_press"), "0.5 @Button\n");
    ASSERT_EQ(p.width, 540);
    Vector2 at = ButtonSample();
    EXPECT_TRUE(Close(p.At(int(at.x), int(at.y)), tw.Find("Button")->GetComponent<ColorOnPress>()->clickedColor));
}

TEST(ProgramScreenshot, FailsClearlyWithoutGl) {
    std::string dir = TempDir("tetherline_screenshot_nogl");
    // With no GL driver to be found the flag fails with a clear error and writes nothing.
    std::string noGl = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json LIBGL_DRIVERS_PATH=/nonexistent ";
    // The exit code must be exactly 1, so a crash does not count as the clear failure wanted here.
    EXPECT_EQ(Shell(noGl + ShowcaseCommand(dir) + " --screenshot " + dir + "/none.png 2>" + dir + "/err.txt"), 1);
    std::ifstream err(dir + "/err.txt");
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("--screenshot needs OpenGL ES"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir + "/none.png"));
}

TEST(ProgramWindow, OpensUnderXvfbAnswersAClickAndClosesCleanly) {
    if (Shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb and xdotool are not installed (tools/setup.sh installs them)";
    std::string dir = TempDir("tetherline_window_test");
    // Takes the directory as $1 and the program as $2. Xvfb picks a free display and writes its
    // number to a file, which the loop awaits for up to 50 x 0.1 = 5 s. The program's exit code is
    // kept in RC before Xvfb is stopped, so the test sees that one; a program still running after
    // 10 s is ended by timeout and gives a nonzero code.
    std::ofstream(dir + "/run.sh") << R"(cd "$1"
Xvfb -displayfd 3 -screen 0 800x1100x24 -nolisten tcp 3>display 2>/dev/null &
XPID=$!
for i in $(seq 50); do [ -s display ] && break; sleep 0.1; done
export DISPLAY=:$(cat display)
unset SDL_VIDEODRIVER  # the test runner asks for offscreen; this one wants the X server
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" timeout 10 "$2" --scene Showcase --seconds 2 --no-analytics --data-dir . --screenshot w.png 2>log &
TPID=$!
# The click lands on the button, 130 px above the window's bottom.
WID=$(timeout 5 xdotool search --sync --onlyvisible --name Tetherline | head -1)
sleep 0.4
xdotool mousemove --window "$WID" 270 830 click 1
wait $TPID
RC=$?
kill $XPID
wait $XPID 2>/dev/null
exit $RC
)";
    ASSERT_EQ(Shell("bash " + dir + "/run.sh " + dir + " " + TETHERLINE_BINARY), 0);
    Picture p = ReadPng(dir + "/w.png");
    ASSERT_EQ(p.width, 540);
    // This test loads no scene, so the colour is written out. The sample is at the height of the
    // click, 960 - 830 = 130, and 90 px left of it, as in ButtonSample.
    EXPECT_TRUE(Close(p.At(180, 130), Color(0xD9 / 255.0f, 0x46 / 255.0f, 0x3B / 255.0f))) << "the clicked colour";
}

}  // namespace
