// Rectangles: anchors, pivots, the canvas's scaling, drawing order and text.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Places rectangles under one canvas and checks where they land, in what order they are drawn and
// how text fills them. Rect builds an element in canvas units, while expectations are in screen
// pixels; on the 540 x 960 screen one unit is half a pixel. Position tests run Layout and compare
// corners or pivots. Drawing tests call BuildOverlay and read the vertices it puts in a Draw2D,
// six to a quad.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::SetScreenSize(540, 960);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    RectTransform* Rect(const char* name, Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 size, Vector2 pos,
                        GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = amin;
        rt->anchorMax = amax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->anchoredPosition(pos);
        return rt;
    }
    // Lays out for the size Input holds at this moment, without running a whole frame. After
    // SetScreenSize it must be called again before corners are checked.
    void Layout() { World::Current().System<UiSystem>().Layout(Input::screenWidth(), Input::screenHeight()); }
    static void ExpectCorners(const RectTransform* rt, Vector2 lo, Vector2 hi) {
        Vector2 c[4];
        rt->GetScreenCorners(c);
        // Corners 0 and 2 are opposite ones, which is enough to fix a rectangle that is not
        // rotated.
        EXPECT_LT(glm::length(c[0] - lo), 1e-3f) << rt->gameObject()->name() << " lower left " << c[0].x << "," << c[0].y;
        EXPECT_LT(glm::length(c[2] - hi), 1e-3f) << rt->gameObject()->name() << " upper right " << c[2].x << "," << c[2].y;
    }
    testing_support::TestWorld tw;
    GameObject* canvas = nullptr;
};

TEST_F(LayoutTest, AnchorsAndPivotsPlaceRectanglesOnTheScaledScreen) {
    // The pivot is the top right corner, set 80 units or 40 px in from the screen's (540, 960),
    // which gives (500, 920). The size of 200 x 100 units is 100 x 50 px.
    auto* topRight = Rect("TopRight", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-80, -80});
    // With anchors at both sides, the width in sizeDelta is added to the parent's: 1080 - 160 =
    // 920 units or 460 px, from x = 40 to 500. The height is 120 units or 60 px, starting 20 px
    // up.
    auto* stretched = Rect("Bar", {0, 0}, {1, 0}, {0.5f, 0}, {-160, 120}, {0, 40});
    // Anchored to the bar's lower left corner (40, 20), not the screen's: 10 units further is (45,
    // 25), and 100 x 50 units more is (95, 50).
    auto* inner = Rect("Inner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 10}, stretched->gameObject());
    Layout();
    ExpectCorners(topRight, {540 - 40 - 100, 960 - 40 - 50}, {500, 920});
    ExpectCorners(stretched, {40, 20}, {500, 80});
    ExpectCorners(inner, {45, 25}, {95, 50});
    EXPECT_LT(glm::length(Vector2(topRight->transform()->position()) - Vector2(500, 920)), 1e-3f)
        << "an interface object's world position is its pivot on the screen";

    // At the reference size a unit is one pixel, so every expected number doubles.
    Input::SetScreenSize(1080, 1920);  // the same layout on a bigger screen
    Layout();
    ExpectCorners(topRight, {1080 - 80 - 200, 1920 - 80 - 100}, {1000, 1840});
    ExpectCorners(stretched, {80, 40}, {1000, 160});
}

TEST_F(LayoutTest, MovingTheTransformDirectlyIsKeptAsTheNewAnchoredPosition) {
    auto* rt = Rect("Pointer", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    Layout();
    rt->transform()->position({100, 200, 0});  // screen pixels, as the game's pointer places itself
    Layout();
    EXPECT_LT(glm::length(Vector2(rt->transform()->position()) - Vector2(100, 200)), 1e-3f);
    // (100, 200) is (-170, -280) px from the centre (270, 480), and at half a pixel per unit that
    // is (-340, -560).
    EXPECT_LT(glm::length(rt->anchoredPosition() - Vector2(-340, -560)), 1e-3f) << "canvas units from the centre";
    rt->anchoredPosition({20, 0});
    // 20 units are 10 px, so the centre is at x = 280 with no Layout in between, and the earlier
    // direct move no longer counts.
    EXPECT_LT(glm::length(rt->ScreenCenter() - Vector2(280, 480)), 1e-3f);

    // Its anchored position alone would put it at (25, 25) px. The position set on the transform
    // must win even though no layout has run yet.
    auto* early = Rect("Early", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    early->transform()->position({300, 300, 0});  // placed before any frame laid it out
    tw.Step();
    EXPECT_LT(glm::length(Vector2(early->transform()->position()) - Vector2(300, 300)), 1e-3f);
}

TEST_F(LayoutTest, ScaleAndMatchingFollowTheReferenceResolution) {
    Canvas* c = canvas->GetComponent<Canvas>();
    EXPECT_NEAR(c->ScaleFactor(540, 960), 0.5f, 1e-6f);
    // A square screen makes the two ratios differ: 1080 / 1080 = 1 for the width and 1080 / 1920 =
    // 0.5625 for the height.
    EXPECT_NEAR(c->ScaleFactor(1080, 1080), 1.0f, 1e-6f) << "matching the width";
    c->matchWidthOrHeight = 1;
    EXPECT_NEAR(c->ScaleFactor(1080, 1080), 1080.0f / 1920, 1e-6f);
    c->matchWidthOrHeight = 0.5f;
    // Halfway is the geometric mean, the square root of 1 x 0.5625 = 0.75, and not the plain
    // average of about 0.78.
    EXPECT_NEAR(c->ScaleFactor(1080, 1080), std::sqrt(1080.0f / 1920), 1e-5f);
}

TEST_F(LayoutTest, ElementsDrawInHierarchyOrderAndSiblingIndexChangesIt) {
    auto* a = Rect("A", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    auto* b = Rect("B", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    a->gameObject()->AddComponent<Image>()->color(Color(1, 0, 0, 1));
    b->gameObject()->AddComponent<Image>()->color(Color(0, 0, 1, 1));
    auto* child = Rect("Child", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 0}, a->gameObject());
    child->gameObject()->AddComponent<Image>()->color(Color(0, 1, 0, 1));
    Draw2D out;
    // Rebuilds the overlay and takes the first vertex of each quad, so every image gives one
    // colour, in the order drawn. Without the Clear the quads of earlier calls would still be
    // counted.
    auto colours = [&] {
        out.Clear();
        World::Current().System<UiSystem>().BuildOverlay(out, 540, 960);
        std::vector<Color> seen;
        for (size_t i = 0; i < out.vertices.size(); i += 6) seen.push_back(out.vertices[i].color);
        return seen;
    };
    EXPECT_EQ(colours(), (std::vector<Color>{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}})) << "parent, its child, sibling";
    // B now comes first, and the child still follows directly after its parent A.
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(colours(), (std::vector<Color>{{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}}));
    // Turning A off takes its child out of the drawing too.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(colours(), (std::vector<Color>{{0, 0, 1, 1}}));
    canvas->AddComponent<CanvasGroup>()->alpha = 0.5f;
    EXPECT_NEAR(colours()[0].a, 0.5f, 1e-6f);
}

TEST_F(LayoutTest, TextIsLaidOutInsideItsRectangleByAlignment) {
    auto* rt = Rect("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 200}, {0, 0});
    Text* text = rt->gameObject()->AddComponent<Text>();
    text->text("LEVEL 3");
    text->fontSize = 80;
    Draw2D out;
    // Returns the number of quads and leaves their common bounding box in lo and hi. These start
    // far out on the wrong side so that the first vertex replaces both.
    auto bounds = [&](Vector2& lo, Vector2& hi) {
        out.Clear();
        World::Current().System<UiSystem>().BuildOverlay(out, 540, 960);
        lo = Vector2(1e9f), hi = Vector2(-1e9f);
        for (const Vertex2D& v : out.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return out.vertices.size() / 6;
    };
    Vector2 lo, hi;
    // "LEVEL 3" has seven characters, but the space draws nothing.
    ASSERT_EQ(bounds(lo, hi), 6u) << "one quad per visible character";
    EXPECT_NEAR((lo.x + hi.x) / 2, 270, 3) << "centred";
    EXPECT_NEAR((lo.y + hi.y) / 2, 480, 8);
    // Font size 80 is in canvas units, so 40 px here, which makes capitals about 30 px high.
    EXPECT_NEAR(hi.y - lo.y, 40 * 0.75f, 6) << "capitals are about three quarters of the size";

    text->alignment = TextAnchor::UpperLeft;
    bounds(lo, hi);
    // The rectangle is 400 x 100 px around (270, 480), so its left edge is at 70 and its top at
    // 530.
    EXPECT_NEAR(lo.x, 270 - 200, 4);
    EXPECT_LT(hi.y, 480 + 50 + 0.5f);
    EXPECT_GT(hi.y, 480 + 50 - 12);
    text->outline = true;
    EXPECT_EQ(bounds(lo, hi), 6u * 9) << "eight outline copies under the fill";
    EXPECT_EQ(out.batches.back().kind, Draw2D::Kind::Picture);
}

}  // namespace
