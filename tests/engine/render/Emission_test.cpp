// A material's glow ("_EmissionColor") in real frames: the program's headless screenshot of a dark
// scene, whose lit windows must shine by their own light whether they draw alone or merged into
// the static batch, and whose unlit ones must not pick up a neighbour's glow from the batch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A night with no sun and a dim grey fill: three boxes in a row before the camera, the left one
// on its own, the other two in a static batch. Windows glow; the darker panes do not.
const char* kScene = R"({"name": "Glow", "objects": [
 {"name": "Eye", "tag": "MainCamera", "transform": {"position": [0, 0, -6]},
  "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": "#000000"}]},
 {"name": "Moon", "components": [{"type": "Light", "intensity": 0}]},
 {"name": "Night", "components": [{"type": "RenderSettings", "ambientLight": [0.2, 0.2, 0.2]}]},
 {"name": "Alone", "transform": {"position": [-1.6, 0, 0]},
  "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Presets/City/WindowLit"]}]},
 {"name": "Batch", "components": [{"type": "StaticBatch"}], "children": [
  {"name": "Merged", "transform": {"position": [0, 0, 0]},
   "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Presets/City/WindowLit"]}]},
  {"name": "Dark", "transform": {"position": [1.6, 0, 0]},
   "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Presets/City/Window"]}]}]}
]})";

Color Sample(const Texture& t, int x, int y) {  // screen point, origin bottom-left
    const size_t i = (size_t(t.height() - 1 - y) * t.width() + x) * 4;
    const auto& p = t.pixels();
    return {p[i] / 255.0f, p[i + 1] / 255.0f, p[i + 2] / 255.0f, 1};
}

::testing::AssertionResult Close(const Color& got, const Color& want) {
    const float tolerance = 3.0f / 255;
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

}  // namespace

TEST(Emission, GlowingWindowsShineInTheDarkAloneOrBatchedAndLendNoGlowToTheirNeighbours) {
    const fs::path dir = fs::temp_directory_path() / "tetherline_emission";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string scene = (dir / "Glow.json").string();
    std::ofstream(scene) << kScene;
    const std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " TETHERLINE_BINARY
                                " --headless --no-analytics --seconds 0.2 --scene " +
                                scene + " --data-dir " + dir.string() + " --screenshot " + (dir / "s.png").string() +
                                " 2>" + (dir / "log.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    Texture shot;
    std::string error;
    ASSERT_TRUE(Texture::Decode((dir / "s.png").string(), shot, error)) << error;
    ASSERT_EQ(shot.width(), 540);

    // The same scene, undrawn: where the boxes are on the screen and what their materials say.
    testing_support::TestWorld tw;
    Input::SetScreenSize(540, 960);
    ASSERT_TRUE(tw.Load(scene));
    tw.Step();
    Camera* eye = Camera::main();
    ASSERT_NE(eye, nullptr);
    const float fill = tw.Find("Night")->GetComponent<RenderSettings>()->ambientLight.r;
    for (const char* name : {"Alone", "Merged", "Dark"}) {
        SCOPED_TRACE(name);
        GameObject* box = tw.Find(name);
        const Material* m = box->GetComponent<MeshRenderer>()->sharedMaterial();
        const Color base = m->color(), glow = m->emission();
        const Vector3 at = eye->WorldToScreenPoint(box->transform()->position());
        EXPECT_TRUE(Close(Sample(shot, int(at.x), int(at.y)),
                          {base.r * fill + glow.r, base.g * fill + glow.g, base.b * fill + glow.b}));
    }
    // The scene's windows are what the test is about: lit ones glow, the plain ones do not.
    EXPECT_GT(tw.Find("Merged")->GetComponent<MeshRenderer>()->sharedMaterial()->emission().r, 0.3f);
    EXPECT_EQ(tw.Find("Dark")->GetComponent<MeshRenderer>()->sharedMaterial()->emission(), Color::Black());
}
