// What an enemy wears and carries: its outfit, cap and held item, its face through catch and
// death, the held item falling out, and the character pusher.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Renderer.h"
#include "game/enemies/ChracterPusher.h"
#include "game/enemies/EnemyTypeControll.h"
#include "game/enemies/Face.h"
#include "game/enemies/FaceLibrary.h"
#include "game/enemies/StaffController.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace enemy_test {
namespace {

using game::EnemyType;
using game::EnemyTypeControll;
using game::Face;
using game::FaceLibrary;
using game::Staff;
using game::StaffController;

/// The prefab's placed items and caps, active or not.
std::vector<GameObject*> Placed(const std::vector<Ref<GameObject>>& list) {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& o : list) out.push_back(o.get());
    return out;
}
int ActiveCount(const std::vector<GameObject*>& objects) {
    return static_cast<int>(std::count_if(objects.begin(), objects.end(), [](GameObject* o) { return o->activeSelf(); }));
}
// Alpha is not looked at. The tolerance allows for rounding when the three channels are computed.
bool IsGrey(const Color& c) { return std::fabs(c.r - c.g) < 1e-5f && std::fabs(c.g - c.b) < 1e-5f; }

class EnemyLooks : public EnemyFight {
protected:
    // The base SetUp must run first, since it provides the enemy. The item held is found as the
    // one still active, so the random choice has to be made by the time the base returns.
    void SetUp() override {
        EnemyFight::SetUp();
        looks = enemy->GetComponent<StaffController>();
        face = enemy->GetComponentInChildren<Face>();
        ASSERT_TRUE(looks && face);
        items = Placed(looks->_weapons);
        caps = Placed(looks->_cap);
        for (GameObject* item : items)
            if (item->activeSelf()) held = item->GetComponent<Staff>();
        ASSERT_TRUE(held);
    }
    SkinnedFigureRenderer* Body() const { return looks->_skennedMeshRenders[0].get(); }
    // Faces are compared by the address of the shared material, so a copy with the same colours
    // would not pass.
    Material* ShownFace() const { return face->_meshRender->sharedMaterial(); }

    StaffController* looks = nullptr;
    Face* face = nullptr;
    std::vector<GameObject*> items, caps;
    Staff* held = nullptr;
};

TEST_F(EnemyLooks, EveryEnemyKeepsOneCapAndOneItemAndWearsOneOutfitSet) {
    ASSERT_GE(items.size(), 3u);
    ASSERT_GE(caps.size(), 3u);
    EXPECT_EQ(ActiveCount(items), 1);
    EXPECT_EQ(ActiveCount(caps), 1);

    // The body's top, second top and bottom slots come from one drawn set; skin and shoes stay.
    const std::vector<Material*> slots = Body()->sharedMaterials();
    ASSERT_EQ(slots.size(), 5u);
    const auto& types = EnemyTypeControll::EnemyTypes();
    // The outfit is not known beforehand, so its set is found by the material in the top slot. The
    // other two slots must then match that same set.
    auto worn = std::find_if(types.begin(), types.end(), [&](const Ref<EnemyType>& t) {
        return t->GetWearMaterial(EnemyType::WearType::TopWear) == slots[looks->_topWearNum];
    });
    // This has to stop the test when nothing is found, as the lines below dereference the
    // iterator.
    ASSERT_NE(worn, types.end()) << "the top is not from any outfit set";
    EXPECT_EQ(slots[looks->_botWear2Num], (*worn)->GetWearMaterial(EnemyType::WearType::TopWear2));
    EXPECT_EQ(slots[looks->_botWearNum], (*worn)->GetWearMaterial(EnemyType::WearType::BotWer));
    EXPECT_EQ(slots[3], Assets::Load<Material>("Materials/Figure/Skin"));

    // The face is one of the library's, and its hit and dead variants carry the same number.
    ASSERT_LT(face->_faceNum, static_cast<int>(FaceLibrary::AliveFaces().size()));
    EXPECT_EQ(ShownFace(), FaceLibrary::AliveFaces()[face->_faceNum].get());
    EXPECT_EQ(face->_hitFace, FaceLibrary::HitFaces()[face->_faceNum]);
    EXPECT_EQ(face->_dieFace, FaceLibrary::DieFaces()[face->_faceNum]);
}

TEST_F(EnemyLooks, ACaughtEnemyShowsItsHitFaceAndDropsItsItemThenDiesGreyWithItsDeadFace) {
    const Color skin = Body()->DrawMaterial(3)->color();
    // The skin must start out coloured, or turning grey at death would prove nothing.
    ASSERT_FALSE(IsGrey(skin));
    // The parent is remembered because the item is let go in the next frame, not in the call that
    // catches the enemy.
    Transform* hand = held->transform()->parent();
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(enemy->transform()->position() + Vector3(0, 1.3f, 0))));
    EXPECT_EQ(ShownFace(), face->_hitFace.get());
    EXPECT_EQ(held->transform()->parent(), hand) << "the item falls the frame after the catch";
    Step();
    EXPECT_EQ(held->transform()->parent(), nullptr);
    EXPECT_FALSE(held->_rigidBody->isKinematic());
    EXPECT_TRUE(held->_boxCollider->enabled());
    EXPECT_FALSE(held->_boxCollider->isTrigger());
    EXPECT_EQ(held->gameObject()->layer(), 11);
    // The other items stay hidden in the hand.
    for (GameObject* item : items) {
        if (item != held->gameObject()) {
            EXPECT_FALSE(item->activeSelf());
        }
    }

    Step(20);
    EXPECT_EQ(ShownFace(), face->_hitFace.get()) << "the hit face stays until the enemy dies";
    enemy->Drop(false);
    // A result of 200 would mean that the frames ran out with the enemy still alive.
    ASSERT_TRUE(StepUntil([&] { return !enemy->IsAlive(); }, 200) < 200);
    EXPECT_EQ(ShownFace(), face->_dieFace.get());
    for (int slot = 0; slot < Body()->materialCount(); ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(IsGrey(Body()->DrawMaterial(slot)->color()));
    }
    // The grey is the weighted brightness of the old colour, with weights that add up to 1. A
    // colour of (1, 0.5, 0) would give 0.299 + 0.2935 = 0.5925. Comparing red is enough, since the
    // loop above has shown the channels to be equal.
    const float luma = 0.299f * skin.r + 0.587f * skin.g + 0.114f * skin.b;
    EXPECT_NEAR(Body()->DrawMaterial(3)->color().r, luma, 1e-5f);
    // Its own copies went grey, never the shared asset.
    EXPECT_FALSE(IsGrey(Assets::Load<Material>("Materials/Figure/Skin")->color()));
}

TEST_F(EnemyLooks, TheItemOfAKilledEnemyFallsTheNextFrameAndIsFlungATenthOfASecondLater) {
    Transform* hand = held->transform()->parent();
    // The damage of 10 kills at once. No frame has run yet, so the face must already have changed
    // while the item is still in the hand.
    Bone("Hips")->Hit(player->transform()->position(), false, 10, HitAction::Hard);
    ASSERT_FALSE(enemy->IsAlive());
    EXPECT_EQ(ShownFace(), face->_dieFace.get()) << "killed without a catch, the face goes straight to dead";
    EXPECT_EQ(held->transform()->parent(), hand);
    Step();
    ASSERT_EQ(held->transform()->parent(), nullptr);
    // The wait for the fling is measured from the end of the frame in which the item left the
    // hand.
    const float dropped = Time::time();

    // Falling freely until the fling: each frame's change of velocity is one step of gravity.
    Rigidbody* body = held->_rigidBody.get();
    Vector3 before = body->velocity();
    Vector3 kick{0, 0, 0};
    // A negative time means not flung yet. It keeps the loop going and lets the check after it
    // tell a missing fling from a late one.
    float flung = -1;
    const Vector3 gravityStep = Vector3(0, -9.81f, 0) * static_cast<float>(kStep);
    for (int i = 0; i < 20 && flung < 0; ++i) {
        // Worked out again before each frame, because the item may turn as it falls and the fling
        // follows its forward at that moment. Dividing by the mass turns the impulse into a change
        // of velocity.
        const Vector3 fling = (kUp - held->transform()->forward()) * 5.0f / body->mass();
        Step();
        const Vector3 change = body->velocity() - before;
        // Free fall leaves almost nothing once the gravity step is taken off, so a remainder above
        // 0.5 can be taken as the fling.
        if (Magnitude(change - gravityStep) > 0.5f) {
            flung = Time::time();
            kick = change;
            EXPECT_LT(Distance(change, fling), 0.2f * Magnitude(fling)) << "flung back and up, (up - forward) x 5";
        }
        before = body->velocity();
    }
    ASSERT_GT(flung, 0) << "never flung";
    EXPECT_NEAR(flung - dropped, 0.1f, kStep + 1e-4) << "within the frame that ends the wait";
}

TEST_F(EnemyLooks, AnItemFallsOutOnlyOnceAndAHiddenOneNeverDoes) {
    enemy->TryConnectToHook(MakeHook(enemy->transform()->position() + Vector3(0, 1.3f, 0)));
    Step(static_cast<int>(2.0 / kStep));  // dropped, flung, and lying on the ground
    EXPECT_TRUE(held->_activated);
    enemy->Drop(false);
    float fastest = 0;
    for (int i = 0; i < 100 && enemy->IsAlive(); ++i) Step();
    ASSERT_FALSE(enemy->IsAlive());
    // Speed is watched for 20 frames after the death, the same span in which the test above looks
    // for a fling. One look right after the death would come before the 0.1 s wait was over.
    for (int i = 0; i < 20; ++i) {
        Step();
        fastest = std::max(fastest, Magnitude(held->_rigidBody->velocity()));
    }
    EXPECT_LT(fastest, 2.0f) << "the death flung the item a second time";
    for (GameObject* item : items) {
        if (item == held->gameObject()) continue;
        EXPECT_FALSE(item->GetComponent<Staff>()->_activated);
        // Still having a parent shows that the hidden item was not let go.
        EXPECT_NE(item->transform()->parent(), nullptr);
    }
}

TEST_F(EnemyLooks, ACustomMaterialReplacesEveryPartOfTheDeadFigure) {
    Material* custom = Assets::Load<Material>("Materials/Figure/Ground");
    // Set before the killing hit, because the replacement is made at death. The slots are read
    // right after the hit, with no frame in between.
    looks->_customMaterial = custom;
    Bone("Hips")->Hit(player->transform()->position(), false, 10, HitAction::Hard);
    for (Material* m : Body()->sharedMaterials()) EXPECT_EQ(m, custom);
}

TEST(Face, WithFewerHitFacesThanAliveFacesSaysSoAndKeepsTheFigureFace) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time out of each other's files. A
    // folder left by an earlier process with the same id is removed first.
    const fs::path root = fs::temp_directory_path() / ("tetherline_faces_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& file) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << R"({"_Color": [1, 1, 1, 1]})";
    };
    // Three alive and three dead faces against a single hit face: the numbers no longer pair up,
    // which is the mismatch this test needs.
    for (int i = 0; i < 3; ++i) {
        write("Materials/Faces/Stickman/Alive/AliveFace" + std::to_string(i) + ".json");
        write("Materials/Faces/Stickman/Die/DieFace" + std::to_string(i) + ".json");
    }
    write("Materials/Faces/Stickman/Hit/HitFace0.json");
    write("Materials/Own.json");
    {
        // The world lives in its own block, so it is gone before its asset folder is deleted
        // below.
        testing_support::TestWorld tw(root.string());
        // Called once the world has its root, so the library is filled from the temporary folders.
        FaceLibrary::Initialize();
        GameObject* head = GameObject::Create("Head");
        auto* quad = head->AddComponent<MeshRenderer>();
        quad->sharedMaterial(Assets::Load<Material>("Materials/Own"));
        auto* face = head->AddComponent<Face>();
        face->_faceType = Face::FaceType::Stickman;
        tw.Step();
        EXPECT_EQ(Log::Errors("face sets do not match"), 1);
        EXPECT_EQ(quad->sharedMaterial(), Assets::Load<Material>("Materials/Own"));
        // Both events would normally change the face. With no face chosen they must leave the
        // quad's own material alone.
        face->OnUnitHit();
        face->OnUnitKill(nullptr);
        EXPECT_EQ(quad->sharedMaterial(), Assets::Load<Material>("Materials/Own")) << "no face to change to";
    }
    fs::remove_all(root);
}

TEST(StaffController, SelectRandomItemLeavesAtMostOneOfThreeActive) {
    testing_support::TestWorld tw;
    GameObject* root = GameObject::Create("Figure");
    auto* looks = root->AddComponent<StaffController>();
    struct Case {
        std::vector<bool> active;
        // A value of -1 means that none or one may be left, as the outcome then depends on the
        // draw. Zero or more is an exact count.
        int expected;
    } cases[] = {{{true, true, true}, 1}, {{false, true, false}, -1}, {{false, false, false}, 0}};
    // A fixed seed makes the draws the same in each run.
    Random::InitState(3);
    for (const Case& c : cases) {
        for (int draw = 0; draw < 12; ++draw) {
            // New items are made for each draw, since SelectRandomItem changes which ones are
            // active and would spoil the next start state.
            std::vector<Ref<GameObject>> list;
            for (bool on : c.active) {
                GameObject* item = GameObject::Create("Item");
                item->SetActive(on);
                list.push_back(item);
            }
            looks->SelectRandomItem(list);
            int active = 0;
            for (auto& item : list) active += item->activeSelf() ? 1 : 0;
            if (c.expected >= 0)
                EXPECT_EQ(active, c.expected);
            else
                EXPECT_LE(active, 1);
        }
    }
    looks->SelectRandomItem({});  // an empty list changes nothing, and is no error
    EXPECT_EQ(Log::Errors(), 0);
}

TEST(StaffController, OnAnObjectWithoutAnEnemyLogsAndRemovesItself) {
    testing_support::TestWorld tw;
    GameObject* root = GameObject::Create("Crate");
    root->AddComponent<StaffController>();
    tw.Step();
    // The second frame gives a removal that is put off to the end of a frame time to take effect
    // before the component is looked up.
    tw.Step();
    // The text is matched as the component logs it, spelling included.
    EXPECT_EQ(Log::Errors("Enemy sctips doesn't exists"), 1);
    EXPECT_EQ(root->GetComponent<StaffController>(), nullptr);
}

TEST(ChracterPusher, ShovesABumpedBodyAlongTheMoveOnTheGround) {
    testing_support::TestWorld tw;
    // The ground's top is at height 0: its centre is at -0.5 and it is 1 thick. The walker's
    // capsule, 1.8 high around 0.9, stands on it with the crate ahead along z.
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Push", "objects": [
        {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
        {"name": "Walker", "components": [
            {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
            {"type": "ChracterPusher", "_pushForce": 4}]},
        {"name": "Crate", "transform": {"position": [0, 0.5, 1.5]},
         "components": [{"type": "Rigidbody", "mass": 2}, {"type": "BoxCollider"}]}]})"));
    tw.Step(1, kStep);
    auto* walker = tw.Find("Walker")->GetComponent<CharacterController>();
    auto* crate = tw.Find("Crate")->GetComponent<Rigidbody>();
    // The length before normalizing is about 1.02, so the move is about (0.588, 0.196, 0.784).
    // Times the push force of 4, the crate should get about 2.35 along x and 3.14 along z.
    const Vector3 move = Normalize(Vector3(0.6f, 0.2f, 0.8f));
    walker->Move(move * 1.5f);
    EXPECT_NEAR(crate->velocity().x, move.x * 4, 1e-4f);
    // The move's upward part is dropped. No frame runs after the move, so gravity adds nothing
    // either. The crate's mass of 2 does not divide the speed.
    EXPECT_NEAR(crate->velocity().y, 0, 1e-4f);
    EXPECT_NEAR(crate->velocity().z, move.z * 4, 1e-4f);
}

}  // namespace
}  // namespace enemy_test
