/*
 * Checks the order and timing of component callbacks, destruction, activation, lookup and scene
 * loading in a world that is stepped frame by frame. Probe components append "tag.Callback" to the
 * shared calls log, and tests compare it with an exact sequence or count entries in it. Step
 * drives the frames, so a test changes state, steps, and then looks at the log, at Ref handles or
 * at the engine's error log. A tag must be known before AddComponent returns, because Awake and
 * OnEnable can log from inside it.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

std::vector<std::string> calls;

// Read by Probe's member initializer; AddProbe changes it for a single construction and puts "p"
// back, so a Probe added directly logs as p.
std::string nextTag = "p";

class Probe : public Component {
public:
    std::string tag = nextTag;
    int updates = 0;
    void Awake() override { calls.push_back(tag + ".Awake"); }
    void OnEnable() override { calls.push_back(tag + ".OnEnable"); }
    void Start() override { calls.push_back(tag + ".Start"); }
    void Update() override {
        ++updates;
        calls.push_back(tag + ".Update");
    }
    void LateUpdate() override { calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(tag + ".OnDestroy"); }
};

// The tag is set before AddComponent, since Awake runs inside it.
Probe* AddProbe(GameObject* go, const std::string& tag) {
    nextTag = tag;
    auto* p = go->AddComponent<Probe>();
    nextTag = "p";
    return p;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    testing_support::TestWorld tw;
};

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstUpdate) {
    GameObject* go = GameObject::Create("a");
    Probe* p = go->AddComponent<Probe>();
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    // Start comes in the first frame alone, so two steps log one Start and two pairs of Update and
    // LateUpdate.
    tw.Step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
                                               "p.Update", "p.LateUpdate"}));
    EXPECT_EQ(p->updates, 2);
}

TEST_F(Lifecycle, ADisabledComponentIsAwokenButNeverStarted) {
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    Probe* p = go->AddComponent<Probe>();
    EXPECT_TRUE(calls.empty()) << "an inactive object waits for activation before Awake";
    // Activation catches up on Awake and OnEnable at once, without a step.
    go->SetActive(true);
    // Disabled before a frame has run, so Start is still owed; it comes in the first step after
    // enabling.
    p->enabled(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));
    tw.Step(3);
    EXPECT_EQ(p->updates, 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Start"), 0);
    p->enabled(true);
    tw.Step();
    EXPECT_EQ(calls.back(), "p.LateUpdate");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.Start"), 1);
}

TEST_F(Lifecycle, ObjectsMadeDuringAFrameStartBeforeTheirFirstUpdate) {
    struct Spawner : Component {
        void Update() override {
            // Made once, from inside Update, so the new Probe misses the start of this frame: it
            // gets Awake and OnEnable now, and Start in the next step.
            if (!spawned) spawned = AddProbe(GameObject::Create("late"), "late");
        }
        Probe* spawned = nullptr;
    };
    GameObject::Create("s")->AddComponent<Spawner>();
    tw.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}))
        << "no Update or LateUpdate before Start";
    tw.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAfterLateUpdateAndRefsReadNull) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    AddProbe(parent, "parent");
    AddProbe(child, "child");
    tw.Step();
    calls.clear();
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Probe> probeRef(child->GetComponent<Probe>());

    struct Killer : Component {
        Ref<GameObject> victim;
        bool sawAliveInLateUpdate = false;
        void Update() override { Destroy(victim.get()); }
        // Runs after this frame's Destroy call, so true here shows that the victim is still alive
        // in LateUpdate.
        void LateUpdate() override { sawAliveInLateUpdate = victim != nullptr; }
    };
    auto* k = GameObject::Create("k")->AddComponent<Killer>();
    k->victim = parent;
    tw.Step();  // the killer starts
    EXPECT_TRUE(k->sawAliveInLateUpdate);
    EXPECT_EQ(parentRef, nullptr);
    EXPECT_EQ(childRef, nullptr) << "children go with their parent";
    EXPECT_EQ(probeRef, nullptr);
    // Two probes with two callbacks each give the last four entries; both are disabled before
    // either gets OnDestroy, parent first each time.
    std::vector<std::string> tail(calls.end() - 4, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
    EXPECT_THROW(probeRef->tag, DeadReference);
}

TEST_F(Lifecycle, ADeadRefUsedInACallbackFailsTheTestThatRunsIt) {
    struct User : Component {
        Ref<GameObject> victim;
        void Update() override { victim->SetActive(true); }
    };
    GameObject* victim = GameObject::Create("victim");
    auto* user = GameObject::Create("user")->AddComponent<User>();
    user->victim = victim;
    tw.Step();
    DestroyImmediate(victim);
    // EXPECT_NONFATAL_FAILURE captures the failure that the step reports, so the test passes only
    // if that failure occurs.
    EXPECT_NONFATAL_FAILURE(tw.Step(), "dead handle used");
    EXPECT_EQ(Log::Errors("Update failed: a destroyed object was used through a Ref<"), 1)
        << "the engine still logs it and goes on";
    // A further Update would use the dead Ref again and fail this test for real.
    user->enabled(false);
    tw.Step();
}

TEST_F(Lifecycle, DelayedDestroyWaitsInGameTime) {
    GameObject* go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    Time::timeScale(0);
    tw.Step(60);
    EXPECT_NE(ref, nullptr) << "game time stands still at time scale 0";
    Time::timeScale(1);
    // The counts fit steps of 1/60 s: 29 are about 0.483 s, short of the 0.5 s delay, and two more
    // make 0.517 s, past it. The 60 steps at time scale 0 add nothing.
    tw.Step(29);
    EXPECT_NE(ref, nullptr);
    tw.Step(2);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(Lifecycle, DeactivationSendsOnDisableToTheSubtreeAndReactivationOnEnable) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    AddProbe(root, "r");
    AddProbe(child, "c");
    calls.clear();
    root->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnDisable", "c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // The child's own flag is untouched; it is inactive because its parent is, which is why
    // reactivating the root suffices to bring it back.
    EXPECT_TRUE(child->activeSelf());
    calls.clear();
    root->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"r.OnEnable", "c.OnEnable"}));
}

TEST_F(Lifecycle, FindingFollowsHierarchyOrderAndTheInactiveFlag) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a");
    GameObject* a1 = GameObject::Create("a1");
    GameObject* b = GameObject::Create("b");
    a->transform()->SetParent(root->transform());
    a1->transform()->SetParent(a->transform());
    b->transform()->SetParent(root->transform());
    // Probes are added in the order b, a1, root, unlike the hierarchy, so the expected order
    // cannot come from the order of creation.
    Probe* pb = AddProbe(b, "b");
    Probe* pa1 = AddProbe(a1, "a1");
    Probe* pr = AddProbe(root, "root");
    auto all = root->GetComponentsInChildren<Probe>();
    EXPECT_EQ(all, (std::vector<Probe*>{pr, pa1, pb})) << "depth first, parent before children";
    a->SetActive(false);
    // Switching off a hides a1 below it too, and with it pa1, unless inactive objects are asked
    // for.
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(), (std::vector<Probe*>{pr, pb}));
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{pr, pa1, pb}));
    EXPECT_EQ(FindObjectOfType<Probe>(), pr);
    EXPECT_EQ(FindObjectsOfType<Probe>().size(), 2u);
    EXPECT_EQ(a->GetComponentInParent<Probe>(), pr);
    EXPECT_EQ(a1->GetComponentInParent<Probe>(), pa1) << "the object itself comes first";
}

TEST_F(Lifecycle, AnExceptionEndsOnlyThatCallback) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    GameObject::Create("t")->AddComponent<Thrower>();
    Probe* p = AddProbe(GameObject::Create("p"), "p");
    tw.Step(2);
    // One throw per step for two steps gives two errors, and p keeps updating beside the Thrower.
    EXPECT_EQ(p->updates, 2);
    EXPECT_EQ(Log::Errors("boom"), 2);
}

TEST_F(Lifecycle, SceneLoadSwapsObjectsAndKeepsDontDestroyOnLoad) {
    GameObject* kept = GameObject::Create("kept");
    GameObject* gone = GameObject::Create("gone");
    AddProbe(kept, "kept");
    AddProbe(gone, "gone");
    DontDestroyOnLoad(kept);
    Ref<GameObject> keptRef(kept), goneRef(gone);
    ASSERT_TRUE(tw.LoadJson(R"({"objects": [{"name": "fresh"}]})"));
    EXPECT_NE(keptRef, nullptr);
    EXPECT_EQ(goneRef, nullptr);
    EXPECT_NE(tw.Find("fresh"), nullptr);
    EXPECT_NE(tw.Find("kept"), nullptr) << "DontDestroyOnLoad objects are among the loaded scenes";
}

TEST_F(Lifecycle, AFailedLoadKeepsTheCurrentScene) {
    ASSERT_TRUE(tw.LoadJson(R"({"objects": [{"name": "current"}]})", "first.json"));
    // The unknown component type makes this load fail; the scene loaded before must stay, and no x
    // may be left behind.
    EXPECT_FALSE(tw.LoadJson(R"({"objects": [{"name": "x", "components": [{"type": "NoSuchType"}]}]})", "bad.json"));
    EXPECT_NE(tw.Find("current"), nullptr);
    EXPECT_EQ(tw.Find("x"), nullptr);
    EXPECT_EQ(Log::Errors("bad.json"), 1);
    EXPECT_FALSE(tw.world().LoadSceneNow("DoesNotExist"));
    EXPECT_NE(tw.Find("current"), nullptr);
}

TEST_F(Lifecycle, DeferredSceneLoadHappensAtTheStartOfTheNextFrame) {
    ASSERT_TRUE(tw.LoadJson(R"({"objects": [{"name": "old"}]})"));
    std::string path = std::string(TETHERLINE_SOURCE_DIR) + "/tests/engine/core/data/Tiny.json";
    // This just queues the load, so "old" is still found until the next step begins.
    SceneManager::LoadScene(path);
    EXPECT_NE(tw.Find("old"), nullptr);
    tw.Step();
    EXPECT_EQ(tw.Find("old"), nullptr);
    EXPECT_NE(tw.Find("tiny"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Tiny");
}

}  // namespace
