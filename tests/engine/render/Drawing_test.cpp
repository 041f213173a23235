// What a frame is built of: primitives, OBJ meshes, line ribbons, particles and draw lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

TEST(Mesh, PrimitivesHaveTheSizesScenesAreBuiltWith) {
    struct Case {
        PrimitiveType type;
        Vector3 min, max;
    };
    const Case cases[] = {
        {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
        {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        const Mesh* m = Mesh::Primitive(c.type);
        EXPECT_LT(Magnitude(m->boundsMin - c.min), 1e-3f) << m->name();
        EXPECT_LT(Magnitude(m->boundsMax - c.max), 1e-3f) << m->name();
        EXPECT_EQ(m->indices.size() % 3, 0u);
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
        for (const MeshVertex& v : m->vertices) EXPECT_NEAR(Magnitude(v.normal), 1, 1e-4f) << m->name();
        // Back faces are culled: every triangle must wind so that it faces the way its normals point.
        int inward = 0;
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const MeshVertex &a = m->vertices[m->indices[i]], &b = m->vertices[m->indices[i + 1]],
                             &c = m->vertices[m->indices[i + 2]];
            // The edges are crossed as (c - a) x (b - a), the reverse of the common order, so this
            // engine's winding is what counts as front. With a at the origin, b at (0, 1, 0) and c
            // at (1, 0, 0) the result points to +z, which the normals must match.
            Vector3 facing = Cross(c.position - a.position, b.position - a.position);
            // A triangle with almost no area has no usable facing and is skipped. The three
            // normals are summed without averaging, since only the sign of the dot product
            // matters.
            if (SqrMagnitude(facing) > 1e-12f && Dot(facing, a.normal + b.normal + c.normal) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0) << m->name();
    }
    EXPECT_EQ(Mesh::PrimitiveNamed("Box"), Mesh::Primitive(PrimitiveType::Box));
    EXPECT_EQ(Mesh::PrimitiveNamed("Teapot"), nullptr);
}

TEST(Mesh, ObjFacesAreFannedAndGetFlatNormalsWhenTheFileHasNone) {
    std::string error;
    // The face's -1 counts back from the latest vertex, so it means vertex 4. Fanning four corners
    // gives two triangles, hence six indices.
    std::unique_ptr<Mesh> quad(Mesh::FromObj("# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 -1\n", error));
    ASSERT_NE(quad, nullptr) << error;
    EXPECT_EQ(quad->indices.size(), 6u);
    // The quad lies in the plane z = 0, so its flat normal is along z; the sign is left open here.
    for (const MeshVertex& v : quad->vertices) EXPECT_NEAR(std::fabs(v.normal.z), 1, 1e-5f);

    // In order: a vertex with two coordinates, a face naming vertices that do not exist, a face
    // with two corners, and a text with no geometry.
    const char* bad[] = {"v 0 0\n", "v 0 0 0\nf 1 2 3\n", "v 0 0 0\nv 1 0 0\nf 1 2\n", "# nothing\n"};
    for (const char* text : bad) {
        // Cleared on each round so that a message left from the previous text cannot satisfy the
        // check.
        error.clear();
        EXPECT_EQ(Mesh::FromObj(text, error), nullptr) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Sets up a world with one camera, ten units back from the origin and looking along +z, on a 540
// by 960 screen. Tests change the scene and then read the draw lists through Pass, without
// stepping the world.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::SetScreenSize(540, 960);
        GameObject* cam = GameObject::Create("Camera");
        cam->tag("MainCamera");
        cam->transform()->position({0, 0, -10});
        camera = cam->AddComponent<Camera>();
    }
    // Every build refills the same frame member, so a reference into an earlier pass must not be
    // relied on after the next call.
    FrameList& Build() {
        World::Current().System<RenderSystem>().BuildFrame(frame, 540, 960);
        return frame;
    }
    // Rebuilds the frame on each call, which is why an edit shows up in the very next expectation.
    // Index 0 is the pass of the fixture's only camera.
    const CameraPass& Pass() { return Build().passes[0]; }
    testing_support::TestWorld tw;
    Camera* camera = nullptr;
    FrameList frame;
};

TEST_F(FrameTest, HiddenRenderersAreLeftOutAndBlendedOnesDrawFarthestFirst) {
    auto make = [](const char* name, Vector3 at, const char* material) {
        GameObject* go = GameObject::Create(name);
        go->transform()->position(at);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh(Mesh::Primitive(PrimitiveType::Box));
        r->sharedMaterial(Assets::Load<Material>(material));
        return r;
    };
    MeshRenderer* solid = make("Solid", {0, 0, 0}, "Materials/Red");
    MeshRenderer* nearGlass = make("Near", {0, 0, -5}, "Materials/Glass");
    MeshRenderer* farGlass = make("Far", {0, 0, 5}, "Materials/Glass");
    ASSERT_EQ(Pass().opaque.size(), 1u);
    ASSERT_EQ(Pass().blended.size(), 2u);
    // Seen from z = -10, the far box is at depth 15 and the near one at 5. Blending needs the
    // farther surface drawn first, so depth must fall along the list, although Near was created
    // before Far.
    EXPECT_GT(Pass().blended[0].depth, Pass().blended[1].depth);
    // Column 3 of the model matrix holds the translation, so z = 5 identifies the far box.
    EXPECT_EQ(Pass().blended[0].model[3].z, 5);

    solid->enabled(false);
    farGlass->gameObject()->SetActive(false);
    EXPECT_EQ(Pass().opaque.size(), 0u);
    EXPECT_EQ(Pass().blended.size(), 1u);
    // Alpha 1 alone moves the box from the blended list to the opaque one, so the list is chosen
    // from the material's state when the frame is built.
    nearGlass->material()->color(Color(1, 1, 1, 1));  // an opaque copy
    EXPECT_EQ(Pass().opaque.size(), 1u);
    EXPECT_EQ(Pass().blended.size(), 0u);
}

TEST_F(FrameTest, AFiguresPartsFollowTheirBonesAndWearTheirSlots) {
    GameObject* figure = GameObject::Create("Figure");
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetParent(figure->transform());
    arm->transform()->localPosition({1, 2, 0});
    auto* r = figure->AddComponent<SkinnedFigureRenderer>();
    r->sharedMaterials({Assets::Load<Material>("Materials/Red"), Assets::Load<Material>("Materials/Blue")});
    // The part hangs on the arm bone with an offset of (0, 0.5, 0), and the last value is its
    // material slot. Slot 1 is Blue, and the bone at (1, 2, 0) puts the box at (1, 2.5, 0).
    r->parts().push_back({arm->transform(), Mesh::Primitive(PrimitiveType::Box), {0, 0.5f, 0}, kIdentity, {1, 1, 1}, 1});
    ASSERT_EQ(Pass().opaque.size(), 1u);
    EXPECT_EQ(Pass().opaque[0].material, Assets::Load<Material>("Materials/Blue"));
    EXPECT_LT(Magnitude(Vector3(Pass().opaque[0].model[3]) - Vector3(1, 2.5f, 0)), 1e-5f);

    // Reading materials() gives the renderer its own copies, so the next frame must draw slot 1's
    // copy and no longer the Blue asset.
    r->materials()[1]->color(Color(0, 1, 0, 1));  // dress one slot
    arm->transform()->localPosition({-1, 0, 0});
    EXPECT_EQ(Pass().opaque[0].material, r->materials()[1]);
    EXPECT_LT(Magnitude(Vector3(Pass().opaque[0].model[3]) - Vector3(-1, 0.5f, 0)), 1e-5f);
}

TEST_F(FrameTest, ALineNeedsTwoPointsAndItsRibbonFacesTheCamera) {
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->startWidth = line->endWidth = 0.2f;
    EXPECT_TRUE(Pass().lines.empty());
    // One point makes no segment, so the line still adds no vertices to the frame.
    line->positionCount(1);
    line->SetPosition(0, {0, 0, 0});
    EXPECT_TRUE(Pass().lines.empty());
    line->positionCount(3);
    EXPECT_EQ(line->GetPosition(2), Vector3(0, 0, 0)) << "new points copy the last one";
    line->SetPosition(1, {2, 0, 0});
    line->SetPosition(2, {4, 0, 0});
    const auto& v = Pass().lines;
    ASSERT_EQ(v.size(), 12u) << "two segments of two triangles";
    for (const ColorVertex& p : v) {
        EXPECT_NEAR(p.position.z, 0, 1e-5f) << "the ribbon lies across the view, not along it";
        // A width of 0.2 reaches 0.1 to each side of the line, which runs along x at y = 0.
        EXPECT_NEAR(std::fabs(p.position.y), 0.1f, 1e-5f);
    }
    // The line has three points, so index 7 is out of range and must be logged once under the
    // method's name.
    line->SetPosition(7, {1, 1, 1});
    EXPECT_EQ(Log::Errors("LineRenderer.SetPosition"), 1);
}

TEST_F(FrameTest, ARibbonIsAsWideOnScreenAsItsWidthAtItsDepthAndNoWiderThanAtTheNearPlane) {
    // The first-person camera: at the eye, a near plane a hand's breadth away.
    camera->transform()->position({0, 0, 0});
    // The cases come as near as depth 0.06, so the near plane has to lie closer than that.
    camera->nearClipPlane(0.05f);
    // Pixels covered by one unit at depth 1: half the screen height over the tangent of half the
    // field of view, 480 / 0.577 = 831. A width of 0.05 then covers about 41.6 pixels at depth 1
    // and 83 at depth 0.5.
    const float pixelsAtOneUnit = 960 * 0.5f / std::tan(30 * Deg2Rad);
    struct Case {
        const char* what;
        std::vector<Vector3> points;
    };
    const Case cases[] = {
        {"far ahead, across the view", {{-1, 0, 10}, {1, 0, 10}}},
        {"close to the eye, high in the view", {{-0.02f, 0.04f, 0.08f}, {0.02f, 0.04f, 0.08f}}},
        {"a rope from beside the eye out into the view", {{0.02f, -0.03f, 0.06f}, {0.05f, -0.2f, 1}, {0.3f, 1, 8}}},
        {"seen end-on, pointing at the eye", {{0.01f, 0.01f, 0.5f}, {0.02f, 0.02f, 1}}},
        {"two points in one place", {{0.01f, -0.02f, 0.07f}, {0.01f, -0.02f, 0.07f}}},
    };
    auto* line = GameObject::Create("Rope")->AddComponent<LineRenderer>();
    line->startWidth = line->endWidth = 0.05f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        line->SetPositions(c.points);
        const auto& v = Pass().lines;
        const size_t n = c.points.size();
        // Each segment gives six vertices, even when its two points coincide and it has no
        // direction of its own.
        ASSERT_EQ(v.size(), 6 * (n - 1));
        for (size_t i = 0; i < n; ++i) {
            // A point's two edges: the first two corners of the segment it starts, the last two of the
            // segment it ends.
            const size_t s = std::min(i, n - 2);
            const Vector3 l = v[6 * s + (i == s ? 0 : 5)].position, r = v[6 * s + (i == s ? 1 : 2)].position;
            const Vector3 a = camera->WorldToScreenPoint(l), b = camera->WorldToScreenPoint(r);
            // The camera sits unrotated at the origin, so a point's z is its depth.
            const float depth = c.points[i].z;
            EXPECT_NEAR(a.z, depth, 1e-5f) << "point " << i << ": both edges keep the point's depth";
            EXPECT_NEAR(b.z, depth, 1e-5f) << "point " << i;
            const float onScreen = std::hypot(a.x - b.x, a.y - b.y);
            EXPECT_NEAR(onScreen, 0.05f * pixelsAtOneUnit / depth, 1e-3f * onScreen) << "point " << i;
            // Width on screen grows as depth shrinks, and the near plane sets the limit: 0.05 *
            // 831 / 0.05 = 831 pixels here.
            EXPECT_LE(onScreen, 0.05f * pixelsAtOneUnit / camera->nearClipPlane() * 1.001f) << "point " << i;
        }
    }
}

TEST(Particles, StandStillAtTimeScaleZeroAndMoveInGameTime) {
    testing_support::TestWorld tw;
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    // With no emission over time, the five emitted particles are the only ones, and a lifetime of
    // 10 outlasts the run, so indices still match the saved positions.
    ps->rateOverTime = 0;
    ps->startSpeed = {2, 2};
    ps->startLifetime = {10, 10};
    ps->Emit(5);
    tw.Step();
    std::vector<Vector3> before;
    for (const auto& p : ps->particles()) before.push_back(p.position);
    Time::timeScale(0);
    tw.Step(30);
    ASSERT_EQ(ps->particleCount(), 5);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(ps->particles()[i].position, before[i]);
    Time::timeScale(1);
    // Six steps of 0.05 make 0.3 seconds of game time, so at speed 2 each particle moves 0.6
    // units.
    tw.Step(6, 0.05);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(Distance(ps->particles()[i].position, before[i]), 2 * 0.3f, 1e-3f);
}

TEST(Particles, BurstsRatesStopAndClear) {
    testing_support::TestWorld tw;
    auto* ps = GameObject::Create("Puff")->AddComponent<ParticleSystem>();
    // Stopping and clearing before the settings change makes the counts below start from an empty
    // system and a fresh Play.
    ps->Stop();
    ps->Clear();
    ps->looping = false;
    ps->duration = 1;
    ps->rateOverTime = 20;
    ps->startLifetime = {5, 5};
    ps->bursts = {{0, 7}, {0.5f, 3}};
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    ps->Simulate(0.25f);
    // The burst at time 0 gives 7, and 0.25 seconds at 20 per second give 5.
    EXPECT_EQ(ps->particleCount(), 7 + 5);
    ps->Simulate(0.75f);
    // A full second has now passed: 20 from the rate, 7 from the first burst and 3 from the one at
    // 0.5.
    EXPECT_EQ(ps->particleCount(), 7 + 3 + 20);
    EXPECT_FALSE(ps->isPlaying()) << "a one-shot system stops after its duration";
    ps->Simulate(1);
    // Nothing new is emitted, and at an age of at most 2 seconds none of the 30 has reached its
    // lifetime of 5.
    EXPECT_EQ(ps->particleCount(), 30);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);

    ps->looping = true;
    ps->bursts = {{0, 4}};
    ps->rateOverTime = 0;
    ps->Play();
    ps->Simulate(0.1f);
    // The total of 1.1 seconds passes the duration of 1, so one long call must wrap the cycle and
    // fire the burst at time 0 again: 4 + 4.
    ps->Simulate(1.0f);  // into the second cycle: its burst fires again
    EXPECT_EQ(ps->particleCount(), 8);
    ps->Stop();
    ps->Simulate(1.5f);
    EXPECT_EQ(ps->particleCount(), 8) << "stopping lets live particles live out their lives";
    // Even the younger four are now over 6 seconds old, past their lifetime of 5.
    ps->Simulate(5);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(FrameTest, ParticlesAreCameraFacingQuads) {
    auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    ps->Stop();
    ps->Clear();
    ps->startSize = {0.5f, 0.5f};
    // Emit works on a stopped system. Three particles of two triangles each give the 18 vertices
    // expected below.
    ps->Emit(3);
    const auto& v = Pass().particles;
    ASSERT_EQ(v.size(), 18u);
    for (size_t q = 0; q < v.size(); q += 6) {
        EXPECT_NEAR(v[q].position.z, v[q + 2].position.z, 1e-5f) << "camera looks along z: quads lie flat to it";
        // Vertices 0 and 2 of each six are opposite corners, so a square of side 0.5 puts them
        // 0.707 apart.
        EXPECT_NEAR(Distance(v[q].position, v[q + 2].position), 0.5f * std::sqrt(2.0f), 1e-4f);
    }
}

}  // namespace
