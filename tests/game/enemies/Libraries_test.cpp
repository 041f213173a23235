// The face and outfit libraries and the game initialiser that fills them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/enemies/EnemyTypeControll.h"
#include "game/enemies/FaceLibrary.h"
#include "game/frame/FlySettings.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using game::EnemyType;
using game::EnemyTypeControll;
using game::FaceLibrary;

/// An assets folder of its own for one test, removed when the test ends.
class ScratchAssets {
public:
    // The folder is named after the process and the running test, so tests run in parallel do not
    // share one. Anything already there under that name is cleared first. There must be a running
    // test, as its name is read here.
    ScratchAssets() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("tetherline_assets_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~ScratchAssets() { fs::remove_all(root); }
    // Creates the missing parent folders and replaces a file of the same name. The stream is a
    // temporary, so the file is closed and complete when this returns.
    void Write(const std::string& relative, const std::string& text) {
        fs::path file = root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    fs::path root;
};

// Each number becomes one plain white material file, such as AliveFace0.json. The folder must end
// with a slash because the parts are simply joined.
void WriteFaces(ScratchAssets& assets, const std::string& folder, const std::string& name, std::vector<int> numbers) {
    for (int n : numbers) assets.Write(folder + name + std::to_string(n) + ".json", R"({"_Color": [1, 1, 1, 1]})");
}

TEST(FaceLibrary, StopsAtTheFirstGapInTheNumbering) {
    ScratchAssets assets;
    // Number 4 is left out. Loading counts up from 0 and ends at the first missing file, so 0 to 3
    // give four faces and AliveFace5 is never reached.
    WriteFaces(assets, "Materials/Faces/Stylized/Alive/", "AliveFace", {0, 1, 2, 3, 5});
    testing_support::TestWorld tw(assets.root.string());
    std::vector<engine::Ref<engine::Material>> faces;
    FaceLibrary::SetFaces(FaceLibrary::_aliveFacesStylizedPath, "AliveFace", faces, 10);
    ASSERT_EQ(faces.size(), 4u);
    // Comparing pointers works because loading the same path again gives the same material. It
    // also shows that a face's place in the list is its number.
    EXPECT_EQ(faces[3].get(), engine::Assets::Load<engine::Material>("Materials/Faces/Stylized/Alive/AliveFace3"));
}

TEST(FaceLibrary, LoadsAtMostTenFacesAndReplacesWhatTheListHeld) {
    ScratchAssets assets;
    // Twelve files without a gap, so the limit of 10 is the only thing that can end the loading.
    WriteFaces(assets, "Materials/Faces/Stickman/Hit/", "HitFace", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    testing_support::TestWorld tw(assets.root.string());
    std::vector<engine::Ref<engine::Material>> faces;
    FaceLibrary::SetFaces(FaceLibrary::_hitFacesStickmanPath, "HitFace", faces, 10);
    EXPECT_EQ(faces.size(), 10u);
    // This folder has no files here, so the first number is already missing. The ten faces of the
    // earlier call must go and not stay behind in the list.
    FaceLibrary::SetFaces(FaceLibrary::_hitFacesStylizedPath, "HitFace", faces, 10);
    EXPECT_TRUE(faces.empty()) << "a set with no faces leaves the list empty";
}

TEST(FaceLibrary, TheGamesFaceSetsMatchAcrossVariants) {
    // Without a folder of its own the world uses the game's real assets, so this test and the next
    // check the shipped content as well as the loader.
    testing_support::TestWorld tw;
    FaceLibrary::Initialize();
    struct Set {
        const char* style;
        size_t alive, hit, die;
    } sets[] = {
        {"Stylized", FaceLibrary::AliveFaces().size(), FaceLibrary::HitFaces().size(), FaceLibrary::DieFaces().size()},
        {"Stickman", FaceLibrary::AliveFacesStickman().size(), FaceLibrary::HitFacesStickman().size(),
         FaceLibrary::DieFacesStickman().size()},
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(s.style);
        EXPECT_GE(s.alive, 4u);
        // Every alive face needs its hit and dead variant under the same number.
        EXPECT_GE(s.hit, s.alive);
        EXPECT_GE(s.die, s.alive);
    }
    ASSERT_FALSE(FaceLibrary::AliveFaces().empty());
    engine::Material* face = FaceLibrary::AliveFaces()[0].get();
    ASSERT_NE(face->mainTexture(), nullptr) << "faces are pictures, not plain colours";
    EXPECT_TRUE(face->mainTexture()->hasAlpha()) << "the skin must show around the features";
}

TEST(EnemyTypeControll, LoadsEveryOutfitSetWithAMaterialForEachPiece) {
    testing_support::TestWorld tw;
    EnemyTypeControll::Initialize();
    const auto& types = EnemyTypeControll::EnemyTypes();
    ASSERT_GE(types.size(), 5u);
    std::set<std::string> names;
    for (const auto& type : types) {
        SCOPED_TRACE(type->Name());
        names.insert(type->Name());
        for (auto wear : {EnemyType::WearType::TopWear, EnemyType::WearType::TopWear2, EnemyType::WearType::BotWer,
                          EnemyType::WearType::Cap, EnemyType::WearType::Shoe})
            EXPECT_NE(type->GetWearMaterial(wear), nullptr);
        // Top and bottom must be two different materials, so a set that hands out one material for
        // every piece fails.
        EXPECT_NE(type->GetWearMaterial(EnemyType::WearType::TopWear), type->GetWearMaterial(EnemyType::WearType::BotWer));
    }
    // The set of names drops duplicates, so its size matches only when no two outfits share a
    // name.
    EXPECT_EQ(names.size(), types.size()) << "each set has its own name";
}

TEST(EnemyTypeControll, DrawsEverySetAndReportsAnEmptyLibrary) {
    ScratchAssets assets;
    testing_support::TestWorld tw(assets.root.string());
    // The scratch folder is empty, so there is nothing to draw: the answer is null and the error
    // is logged exactly once.
    EnemyTypeControll::Initialize();
    EXPECT_EQ(EnemyTypeControll::GetRandomType(), nullptr);
    EXPECT_EQ(engine::Log::Errors("No enemy types"), 1);

    // Points the same world at the real assets and fills the library again, so the draws below
    // have sets to choose from.
    engine::Assets::Root(TETHERLINE_ASSETS);
    EnemyTypeControll::Initialize();
    std::set<EnemyType*> drawn;
    // The fixed seed makes the 200 draws repeatable. With five equally likely sets, the chance of
    // missing a given one would be 0.8 to the power of 200, practically zero, so a set that never
    // appears means the draw cannot reach it.
    engine::Random::InitState(7);
    for (int i = 0; i < 200; ++i) drawn.insert(EnemyTypeControll::GetRandomType());
    EXPECT_EQ(drawn.size(), EnemyTypeControll::EnemyTypes().size());
}

TEST(GameInitializer, FillsTheLibrariesAndSetsTheTimeScaleFromTheScenesSettings) {
    testing_support::TestWorld tw;
    game::FlySettings::ResetToDefaults();
    // The initialiser stands before the settings in the scene and must still pick up their value.
    // 1.25 differs from the default of 1.5, so the result cannot come from the defaults.
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Boot", "objects": [
        {"name": "Init", "components": [{"type": "GameInitializer"}]},
        {"name": "Settings", "components": [{"type": "PlayerSettings", "_defaultTimeScale": 1.25}]}]})"));
    // Starting from 1 shows that the initialiser itself changes the running time scale, and not
    // just the stored setting.
    engine::Time::timeScale(1);
    tw.Step();
    EXPECT_FLOAT_EQ(game::FlySettings::DefalutTimeScale(), 1.25f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.25f);
    EXPECT_FALSE(FaceLibrary::AliveFaces().empty());
    EXPECT_FALSE(EnemyTypeControll::EnemyTypes().empty());
    game::FlySettings::ResetToDefaults();
}

TEST(GameInitializer, WithoutPlayerSettingsKeepsTheStaticDefaults) {
    testing_support::TestWorld tw;
    // The settings are static and outlive a world, so a value left by another test would otherwise
    // be read here as the default.
    game::FlySettings::ResetToDefaults();
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Boot", "objects": [{"name": "Init", "components": [{"type": "GameInitializer"}]}]})"));
    tw.Step();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.5f);
}

}  // namespace
