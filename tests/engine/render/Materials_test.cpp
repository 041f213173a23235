/*
 * Pins down who owns the materials a renderer draws with, and how material and scene files load. A
 * renderer starts out drawing shared assets; reading material() or materials() gives it copies of
 * its own, which DrawMaterial then returns. The tests compare pointers to tell copy from asset,
 * colours to see whether edits leak, and Ref handles to see when a copy is destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

const Color kRed = Color(0xD9 / 255.0f, 0x46 / 255.0f, 0x3B / 255.0f, 1);

// The tolerance of 0.001 is below one step of an 8-bit channel, about 0.0039, so a colour off by a
// single step fails.
bool Near(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f &&
           std::fabs(a.a - b.a) < 1e-3f;
}

class MaterialsTest : public ::testing::Test {
protected:
    // Assigns the list as shared materials, one slot per entry, so no copy exists until a test
    // asks for one.
    MeshRenderer* MakeRenderer(const char* name, std::vector<Material*> mats) {
        auto* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
        r->mesh(Mesh::Primitive(PrimitiveType::Box));
        r->sharedMaterials(mats);
        return r;
    }
    testing_support::TestWorld tw;
};

TEST_F(MaterialsTest, ChangingARenderersInstanceLeavesTheAssetAndOtherRenderersAlone) {
    Material* red = Assets::Load<Material>("Materials/Red");
    ASSERT_NE(red, nullptr);
    ASSERT_TRUE(Near(red->color(), kRed));
    MeshRenderer* a = MakeRenderer("A", {red});
    MeshRenderer* b = MakeRenderer("B", {red});

    Material* own = a->material();
    ASSERT_NE(own, red);
    own->color(Color(0, 0, 1, 1));
    EXPECT_EQ(a->material(), own) << "the instance is made once";
    EXPECT_TRUE(Near(a->DrawMaterial(0)->color(), Color(0, 0, 1, 1)));
    EXPECT_EQ(a->sharedMaterial(), red);
    EXPECT_TRUE(Near(red->color(), kRed));
    EXPECT_TRUE(Near(Assets::Load<Material>("Materials/Red")->color(), kRed));
    // The other renderer never asked for a copy, so it must still draw the asset itself and not
    // merely an equal colour.
    EXPECT_EQ(b->DrawMaterial(0), red);
}

TEST_F(MaterialsTest, EachSlotGetsItsOwnInstanceAndSettingASharedMaterialDropsTheCopy) {
    Material* red = Assets::Load<Material>("Materials/Red");
    Material* blue = Assets::Load<Material>("Materials/Blue");
    MeshRenderer* r = MakeRenderer("R", {red, blue, red});
    const std::vector<Material*>& mats = r->materials();
    ASSERT_EQ(mats.size(), 3u);
    EXPECT_NE(mats[0], mats[2]) << "one copy per slot, even of the same asset";
    mats[2]->SetColor("_Color", Color(0, 1, 0, 1));
    EXPECT_TRUE(Near(mats[2]->GetColor("_Color"), Color(0, 1, 0, 1)));
    EXPECT_TRUE(Near(r->DrawMaterial(0)->color(), kRed));

    // The Ref turns false once its material is destroyed, which a raw pointer could not show.
    Ref<Material> instance = r->material();
    r->sharedMaterial(blue);
    EXPECT_EQ(r->DrawMaterial(0), blue);
    EXPECT_FALSE(instance) << "the old copy is gone";
    EXPECT_TRUE(Near(r->material()->color(), blue->color())) << "a new copy of the new asset";
}

TEST_F(MaterialsTest, ARenderersOwnCopiesGivenBackKeepTheirSlots) {
    Material* red = Assets::Load<Material>("Materials/Red");
    Material* blue = Assets::Load<Material>("Materials/Blue");
    Material* green = Assets::Load<Material>("Materials/Green");
    MeshRenderer* r = MakeRenderer("R", {red, blue, red});
    // Taken as a separate vector, so that slots can be changed here without touching the renderer
    // before the list is given back.
    std::vector<Material*> mats = r->materials();
    mats[0]->color(Color(0, 0, 1, 1));
    mats[2]->color(Color(1, 1, 0, 1));
    // Held before the list goes back, because that call destroys the copy in slot 1 and leaves raw
    // pointers to it useless.
    const Ref<Material> own0 = mats[0], own1 = mats[1], own2 = mats[2];
    mats[1] = green;  // an outfit changes one slot
    r->materials(mats);

    ASSERT_TRUE(own0) << "a copy given back lives on";
    ASSERT_EQ(r->DrawMaterial(0), own0.get());
    EXPECT_EQ(r->DrawMaterial(1), green);
    EXPECT_EQ(r->DrawMaterial(2), own2.get());
    EXPECT_TRUE(Near(r->DrawMaterial(0)->color(), Color(0, 0, 1, 1))) << "the copy keeps its changes";
    EXPECT_FALSE(own1) << "the replaced copy is gone";
    // A copy given back must not be recorded as a shared asset: slots 0 and 2 still name red,
    // while slot 1 names the green it was given.
    EXPECT_EQ(r->sharedMaterials(), (std::vector<Material*>{red, green, red})) << "the assets behind the copies";
    const std::vector<Material*>& again = r->materials();
    EXPECT_EQ(again[0], own0.get());
    EXPECT_EQ(again[2], own2.get());
    EXPECT_NE(again[1], green) << "the new slot gets its own copy on the next read";
    EXPECT_TRUE(Near(again[1]->color(), green->color()));

    // The list read and the list written can be the same one here, so the setter must not drop the
    // copies before it has matched them to their slots.
    r->materials(r->materials());  // straight back, no copy in between
    EXPECT_EQ(r->DrawMaterial(0), own0.get());
    EXPECT_EQ(r->DrawMaterial(2), own2.get());

    // Slot 2 keeps its copy, slot 0's old copy is destroyed, and slot 0 gets a new one of the same
    // yellow (1, 1, 0).
    r->sharedMaterial(own2.get());  // slot 2's copy given to slot 0 as well
    EXPECT_EQ(r->DrawMaterial(2), own2.get());
    EXPECT_FALSE(own0);
    ASSERT_NE(r->DrawMaterial(0), nullptr);
    EXPECT_NE(r->DrawMaterial(0), own2.get()) << "two slots never share one copy";
    EXPECT_TRUE(Near(r->DrawMaterial(0)->color(), Color(1, 1, 0, 1)));

    Material* slot0 = r->material();
    r->material(slot0);
    EXPECT_EQ(r->DrawMaterial(0), slot0) << "a renderer's copy given back as its material stays";
}

TEST_F(MaterialsTest, InstancesDieWithTheirRenderer) {
    MeshRenderer* r = MakeRenderer("R", {Assets::Load<Material>("Materials/Red")});
    Ref<Material> instance = r->material();
    ASSERT_TRUE(instance);
    // Destruction takes effect within this call, so the handle can be checked without stepping the
    // world.
    DestroyImmediate(r->gameObject());
    EXPECT_FALSE(instance);
}

TEST_F(MaterialsTest, MaterialFilesWithTexturesLoadAndBadOnesNameTheFileAndField) {
    Material* checker = Assets::Load<Material>("Materials/Checker");
    ASSERT_NE(checker, nullptr);
    ASSERT_NE(checker->mainTexture(), nullptr);
    EXPECT_EQ(checker->mainTexture()->width(), 64);
    EXPECT_FALSE(checker->transparent());
    EXPECT_TRUE(Assets::Load<Material>("Materials/Glass")->transparent());

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "tetherline_materials_test";
    fs::create_directories(dir / "Materials");
    std::ofstream(dir / "Materials/Bad.json") << R"({"_Color": "not a colour"})";
    std::ofstream(dir / "Materials/Odd.json") << R"({"colour": [1, 0, 0]})";
    // The asset root is shared state, so it must be put back at the end or later loads would
    // search the temporary folder. Only EXPECT checks stand in between; a failing ASSERT would
    // return early and skip the restore.
    Assets::Root(dir.string());
    std::string error;
    EXPECT_EQ(Assets::Load("Materials/Bad", typeid(Material), error), nullptr);
    EXPECT_NE(error.find("Bad.json"), std::string::npos) << error;
    // Besides the file, the message must give the path of the field inside the JSON.
    EXPECT_NE(error.find("/_Color"), std::string::npos) << error;
    // A misspelt field is an error and not ignored, so a typing mistake cannot quietly leave a
    // default in place.
    EXPECT_EQ(Assets::Load("Materials/Odd", typeid(Material), error), nullptr);
    EXPECT_NE(error.find("unknown field \"colour\""), std::string::npos) << error;
    Assets::Root(TETHERLINE_ASSETS);
}

TEST_F(MaterialsTest, ScenesNameMeshesByPrimitiveOrAssetAndMaterialsByPath) {
    ASSERT_TRUE(tw.LoadJson(R"({"objects": [{"name": "Thing", "components": [
        {"type": "MeshRenderer", "mesh": "Cylinder", "materials": ["Materials/Red", "Materials/Glass"]}]}]})"));
    auto* r = tw.Find("Thing")->GetComponent<MeshRenderer>();
    // The name resolves to the same mesh object that Primitive returns, so the pointers can be
    // compared.
    EXPECT_EQ(r->mesh(), Mesh::Primitive(PrimitiveType::Cylinder));
    EXPECT_EQ(r->materialCount(), 2);
    // A mesh name that matches nothing fails the load as a whole, and the log entry carries the
    // JSON path down to the component's field.
    EXPECT_FALSE(tw.LoadJson(R"({"objects": [{"name": "Bad", "components": [
        {"type": "MeshRenderer", "mesh": "Dodecahedron"}]}]})"));
    EXPECT_EQ(Log::Errors("/objects/0/components/0/mesh"), 1);
}

}  // namespace
