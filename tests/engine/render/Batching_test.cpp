// Static scenery merged into a few draws: the same picture from far fewer draw calls, and the
// batch giving back what stops being static.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/Texture.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A small street: turned and scaled boxes in two colours, a textured sign, a pane of
// glass and a cylinder, under one node that is batched or not.
std::string Street(bool batched) {
    // The two scenes differ in this one component on City. The trailing comma belongs to the
    // inserted text, so the JSON is valid with and without it.
    std::string batch = batched ? R"("components": [{"type": "StaticBatch"}],)" : "";
    return R"({"name": "Street", "objects": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 3, -9], "rotation": [12, 0, 0]},
         "components": [{"type": "Camera", "backgroundColor": "#7DB5EB"}]},
        {"name": "Sun", "transform": {"rotation": [50, -35, 0]}, "components": [{"type": "Light"}]},
        {"name": "Environment", "components": [{"type": "RenderSettings", "fog": true, "fogStartDistance": 5,
         "fogEndDistance": 40}]},
        {"name": "City", )" + batch + R"( "children": [
            {"name": "Ground", "transform": {"scale": [3, 1, 3]},
             "components": [{"type": "MeshRenderer", "mesh": "Plane", "materials": ["Materials/Sand"]}]},
            {"name": "Left", "transform": {"position": [-3, 2, 4], "rotation": [0, 30, 0], "scale": [2, 4, 3]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Materials/Red"]}]},
            {"name": "Right", "transform": {"position": [3, 1.5, 3], "scale": [2, 3, 2]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Materials/Teal"]}],
             "children": [{"name": "Cap", "transform": {"position": [0, 0.6, 0], "scale": [1.1, 0.2, 1.1]},
                           "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Materials/Red"]}]}]},
            {"name": "Tank", "transform": {"position": [0, 1, 8], "scale": [2, 1, 2]},
             "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "materials": ["Materials/Teal"]}]},
            {"name": "Sign", "transform": {"position": [0, 2.5, 2], "scale": [2, 2, 1]},
             "components": [{"type": "MeshRenderer", "mesh": "Quad", "materials": ["Materials/Checker"]}]},
            {"name": "Pane", "transform": {"position": [1, 1, 0], "scale": [1.5, 1.5, 0.1]},
             "components": [{"type": "MeshRenderer", "mesh": "Box", "materials": ["Materials/Glass"]}]}]}]})";
}

// Holds a world and the frame last built from it. The tests change the scene and then call Pass,
// which lets the renderer and the batch catch up.
class Batching : public ::testing::Test {
protected:
    void SetUp() override { Input::SetScreenSize(540, 960); }
    // Builds the frame anew on each call, so changes show without a world step, and a reference
    // from an earlier call refers to overwritten data. It draws the current world, which is not tw
    // once a test has made another one.
    const CameraPass& Pass() {
        World::Current().System<RenderSystem>().BuildFrame(frame, 540, 960);
        return frame.passes[0];
    }
    // Looks in tw and dereferences at once, so it needs a scene loaded with Street(true).
    StaticBatch& Batch() { return *tw.Find("City")->GetComponent<StaticBatch>(); }
    size_t BatchedVertices() {
        size_t n = 0;
        for (const StaticBatch::Batch& b : Batch().batches()) n += b.mesh->vertices.size();
        return n;
    }
    testing_support::TestWorld tw;
    FrameList frame;
};

TEST_F(Batching, OpaqueSceneryBecomesOneDrawPerTextureAndBlendedPiecesStayOnTheirOwn) {
    ASSERT_TRUE(tw.LoadJson(Street(false)));
    tw.Step();
    // Ground, Left, Right, Cap, Tank and Sign; the glass pane is the one blended draw.
    EXPECT_EQ(Pass().opaque.size(), 6u);
    EXPECT_EQ(Pass().blended.size(), 1u);

    // The second world becomes the current one, so Pass below draws it and no longer tw.
    testing_support::TestWorld batched;
    ASSERT_TRUE(batched.LoadJson(Street(true)));
    batched.Step();
    // Ground, Left, Right, Cap and Tank share one mesh although their materials differ, since the
    // colours go into the vertices. The sign needs its texture and so a draw of its own.
    EXPECT_EQ(Pass().opaque.size(), 2u) << "the untextured pieces and the sign";
    ASSERT_EQ(Pass().blended.size(), 1u);
    EXPECT_EQ(Pass().blended[0].material, Assets::Load<Material>("Materials/Glass"));
    StaticBatch* batch = batched.Find("City")->GetComponent<StaticBatch>();
    // The six opaque pieces; the pane is not a member.
    EXPECT_EQ(batch->rendererCount(), 6);
    EXPECT_TRUE(batched.Find("Left")->GetComponent<MeshRenderer>()->enabled()) << "still there for everyone else";
}

TEST_F(Batching, MergedVerticesSitWhereTheirNodesPutThemInTheirMaterialsColours) {
    ASSERT_TRUE(tw.LoadJson(Street(true)));
    // Done before the first step, so the batch merges the pieces with the mirror in place. Cap is
    // a child of Right and is mirrored with it.
    tw.Find("Right")->transform()->localScale({-2, 3, 2});  // mirrored: only code can do it
    tw.Step();
    const Material* red = Assets::Load<Material>("Materials/Red");
    const Transform* cap = tw.Find("Cap")->transform();
    const Mesh* box = Mesh::Primitive(PrimitiveType::Box);
    const Mesh* merged = nullptr;
    for (const StaticBatch::Batch& b : Batch().batches())
        if (!b.material->mainTexture()) merged = b.mesh.get();
    // The mesh is owned by the batch, and this pointer is good only while the batch is not merged
    // again.
    ASSERT_NE(merged, nullptr);
    // Every corner of the cap, under its mirrored parent, is in the merged mesh in red.
    for (const MeshVertex& v : box->vertices) {
        const Vector3 world = MultiplyPoint(cap->localToWorldMatrix(), v.position);
        // The whole mesh is searched because the test does not assume an order of pieces within
        // it.
        bool found = false;
        for (const MeshVertex& m : merged->vertices)
            found |= Distance(m.position, world) < 1e-4f && m.color == red->color();
        EXPECT_TRUE(found) << world.x << " " << world.y << " " << world.z;
    }
    // The pieces have unequal scales, which would stretch a normal that was transformed but not
    // brought back to length 1.
    for (const MeshVertex& m : merged->vertices) EXPECT_NEAR(Magnitude(m.normal), 1, 1e-4f);
    // A mirrored node's triangles are turned, so their fronts still face out: the merged faces
    // wind the way their normals point.
    for (size_t i = 0; i + 2 < merged->indices.size(); i += 3) {
        const MeshVertex &a = merged->vertices[merged->indices[i]], &b = merged->vertices[merged->indices[i + 1]],
                         &c = merged->vertices[merged->indices[i + 2]];
        // The edge to c comes first in the cross product, which makes it point along the normal
        // for a front face. A mirrored triangle whose corners were not reordered would give a
        // negative value.
        EXPECT_GT(Dot(Cross(c.position - a.position, b.position - a.position), a.normal), 0) << "triangle " << i / 3;
    }
}

TEST_F(Batching, WhatStopsBeingStaticLeavesTheBatchAndDrawsOnItsOwn) {
    ASSERT_TRUE(tw.LoadJson(Street(true)));
    tw.Step();
    const size_t all = BatchedVertices();
    ASSERT_EQ(Pass().opaque.size(), 2u);

    GameObject* tank = tw.Find("Tank");
    tank->SetActive(false);  // gone: merged again without it
    // The count alone would not show the change, since the tank shared the untextured mesh with
    // others; the vertices and the member count do.
    EXPECT_EQ(Pass().opaque.size(), 2u);
    EXPECT_LT(BatchedVertices(), all);
    EXPECT_EQ(Batch().rendererCount(), 5);

    MeshRenderer* left = tw.Find("Left")->GetComponent<MeshRenderer>();
    // Cap uses the same red material, yet only one member leaves, from 5 to 4: the colour is
    // changed on a material of Left's own and not on the shared one.
    left->material()->color(Color(0, 1, 0, 1));  // recoloured: its own draw, in its own colour
    // The untextured mesh, the sign and now Left.
    ASSERT_EQ(Pass().opaque.size(), 3u);
    bool ownDraw = false;
    for (const MeshDraw& d : Pass().opaque) ownDraw |= d.material == left->materials()[0];
    EXPECT_TRUE(ownDraw);
    EXPECT_EQ(Batch().rendererCount(), 4);

    Batch().enabled(false);  // everything draws on its own again
    // Ground, Left, Right, Cap and Sign; the tank is still inactive.
    EXPECT_EQ(Pass().opaque.size(), 5u);
    Batch().enabled(true);
    // Enabling merges the remaining members again, but Left stays out because of its colour.
    EXPECT_EQ(Pass().opaque.size(), 3u);

    tank->SetActive(true);  // back, but the batch took its members once
    // The three draws from before and the tank on its own.
    EXPECT_EQ(Pass().opaque.size(), 4u);
}

TEST_F(Batching, OpaqueDrawsComeInRunsOfOneMaterialAndMesh) {
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Mixed", "objects": [{"name": "Main Camera", "components": [{"type": "Camera"}]}]})"));
    const char* materials[] = {"Materials/Red", "Materials/Teal", "Materials/Sand"};
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Sphere};
    std::vector<MeshRenderer*> pieces;
    // The remainders by 2 and by 3 run through all six pairs of shape and material, five pieces
    // each, and neighbours in creation order never share a pair.
    for (int i = 0; i < 30; ++i) {
        auto* r = GameObject::Create("Piece")->AddComponent<MeshRenderer>();
        r->mesh(Mesh::Primitive(shapes[i % 2]));
        r->sharedMaterial(Assets::Load<Material>(materials[i % 3]));
        pieces.push_back(r);
    }
    tw.Step();
    // Builds a new frame and counts the runs: one for the first draw and one more wherever
    // material or mesh differs from the draw before. Unsorted, the 30 pieces would give 30.
    auto runs = [&] {
        const auto& opaque = Pass().opaque;
        EXPECT_EQ(opaque.size(), 30u);
        int n = opaque.empty() ? 0 : 1;
        for (size_t i = 1; i < opaque.size(); ++i)
            n += opaque[i].material != opaque[i - 1].material || opaque[i].mesh != opaque[i - 1].mesh;
        return n;
    };
    EXPECT_EQ(runs(), 6) << "six runs of material and mesh";
    EXPECT_EQ(runs(), 6) << "the same draws again, in last frame's order";
    // The same number of draws with other materials: last frame's order no longer holds.
    for (int i = 0; i < 30; i += 2) pieces[i]->sharedMaterial(Assets::Load<Material>(materials[(i / 4) % 3]));
    // The boxes now use the three materials 6, 5 and 4 times and the spheres are unchanged, so
    // there are still six pairs but other pieces belong together.
    EXPECT_EQ(runs(), 6) << "the new materials sorted into runs again";
    EXPECT_EQ(Pass().opaque.front().model[3], pieces.front()->transform()->localToWorldMatrix()[3]);
}

// Pixels as four bytes each, row after row. A picture that could not be read keeps width and
// height 0.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Writes the scene to a file, runs the real program on it without a window and reads back the
// image it saved. Scene, image and log share the given name, so two pictures can use one
// directory.
Picture Screenshot(const std::string& dir, const std::string& name, const std::string& scene) {
    const std::string file = dir + "/" + name + ".json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(file) << scene;
    const std::string png = dir + "/" + name + ".png";
    // Leak detection is switched off for the child process, added to whatever options are set
    // already, so that a leak report cannot turn its exit status into a failure. Its error output
    // goes to the log file.
    const std::string command = std::string("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ") + TETHERLINE_BINARY +
                                " --headless --scene " + file + " --seconds 0.2 --no-analytics --data-dir " + dir +
                                " --screenshot " + png + " 2>" + dir + "/" + name + ".log";
    // An EXPECT, because an ASSERT returns without a value and cannot be used in a function that
    // returns a picture.
    EXPECT_EQ(std::system(command.c_str()), 0);
    Texture t;
    std::string error;
    Picture p;
    if (!Texture::Decode(png, t, error)) return p;
    p.width = t.width();
    p.height = t.height();
    p.rgba = t.pixels();
    return p;
}

TEST(BatchingPixels, TheBatchedStreetLooksTheSameAsTheUnbatchedOne) {
    const fs::path dir = fs::temp_directory_path() / "tetherline_batching";
    // Emptied first, so an image from an earlier run cannot stand in for one that was not written
    // this time.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Picture plain = Screenshot(dir.string(), "plain", Street(false));
    Picture merged = Screenshot(dir.string(), "merged", Street(true));
    // Catches a failed run, as two empty pictures would otherwise have equal sizes.
    ASSERT_GT(plain.width, 0);
    ASSERT_EQ(plain.width, merged.width);
    ASSERT_EQ(plain.height, merged.height);
    // Rounding in the two ways of placing a vertex may move an edge by a pixel, nothing more.
    size_t differ = 0, pixels = size_t(plain.width) * plain.height;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(plain.rgba[i * 4 + c]) - int(merged.rgba[i * 4 + c])) > 3) {
                // A pixel counts once however many of its colour channels are off, hence the
                // break. Differences of up to 3 of 255 are ignored, and alpha is not compared.
                ++differ;
                break;
            }
    // Of 100000 pixels fewer than 200 may differ, which leaves room for shifted edges but not for
    // a missing or wrongly coloured piece of any size.
    EXPECT_LT(double(differ) / double(pixels), 0.002) << differ << " of " << pixels << " pixels differ";
}

}  // namespace
