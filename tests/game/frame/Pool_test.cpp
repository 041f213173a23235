// Object pools and the pooled effects: hand-out orders, empty free lists, the element calls each
// pool makes, and the bounce effect that returns by itself.
#include "game/frame/Pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/frame/EffectsManager.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::GameObject;

/// A pooled element that counts what its pool asks of it.
class CountingElement : public engine::Component, public IPoolElement {
public:
    void Reset() override { ++resets; }
    void ReturnToPool() override {}
    // The serial is given at the first Set only. In an ElementsPool, which calls Set at creation,
    // it therefore records the order in which the copies were made.
    void Set(Pool* p) override {
        if (sets++ == 0) serial = nextSerial++;
        pool = p;
    }
    void Begin() override {}

    // Runs on from test to test, so serials may be compared with each other but not with fixed
    // numbers.
    static inline int nextSerial = 0;
    // -1 until a pool has called Set for the first time.
    int serial = -1;
    int sets = 0;
    int resets = 0;
    Pool* pool = nullptr;
};

// SetUp runs before every test but the type registry is filled once per process, so the static
// flag lets only the first call through.
void RegisterCountingElement() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Types::Add<CountingElement>("CountingElement");
}

class Pools : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCountingElement();
        // The time scale is global, and a test that ran earlier may have left it changed.
        engine::Time::timeScale(1.0f);
    }

    /// A scene with an inactive template and one pool of `poolType` made from it.
    void LoadPool(const std::string& poolType, int startSize,
                  const std::string& templateComponents = R"([{"type": "CountingElement"}])") {
        // The pool finds its template by id through "#template". Passing "[]" as the components
        // gives a template without a pooled element, which is the failing case for ElementsPool.
        ASSERT_TRUE(world.LoadJson(R"({"name": "Pools", "objects": [
            {"name": "Template", "id": "template", "active": false, "components": )" +
                                   templateComponents + R"(},
            {"name": "Pool", "components": [{"type": ")" +
                                   poolType + R"(", "_elementsPrefab": "#template",
                                             "_startSize": )" +
                                   std::to_string(startSize) + R"(}]}]})"));
        poolObject = world.Find("Pool");
        // One frame passes before a test looks at the pool, so its start copies exist by then.
        world.Step(1, 0.02);
    }

    // Dereferences the lookup unchecked, so it is only for objects made from a template with a
    // CountingElement.
    static CountingElement& Element(GameObject* go) { return *go->GetComponent<CountingElement>(); }

    testing_support::TestWorld world;
    GameObject* poolObject = nullptr;
};

TEST_F(Pools, APoolHandsOutTheLastReturnedObjectFirst) {
    LoadPool("Pool", 0);
    Pool& pool = *poolObject->GetComponent<Pool>();
    GameObject* a = pool.GetElement();
    GameObject* b = pool.GetElement();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);  // an empty free list makes a copy on every request
    pool.AddElement(a);
    pool.AddElement(b);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), poolObject->transform());
    // The free list works as a stack: a then b were returned, so b comes out first and a second.
    EXPECT_EQ(pool.GetElement(), b);
    EXPECT_EQ(pool.GetElement(), a);
    EXPECT_TRUE(pool._elements.empty());
    // Every hand-out tells the element its pool and resets it.
    EXPECT_EQ(Element(a).sets, 2);
    // Both counters stand at 2: one hand-out as a new copy and one from the free list. Returning
    // the object adds to neither.
    EXPECT_EQ(Element(a).resets, 2);
    EXPECT_EQ(Element(a).pool, &pool);
}

TEST_F(Pools, APoolStartsWithItsStartSizeOfInactiveCopiesUnderItsNode) {
    LoadPool("Pool", 3);
    Pool& pool = *poolObject->GetComponent<Pool>();
    ASSERT_EQ(pool._elements.size(), 3u);
    for (auto& e : pool._elements) {
        EXPECT_FALSE(e->activeSelf());
        EXPECT_EQ(e->transform()->parent(), poolObject->transform());
        // Start copies have not been told their pool yet; in this pool that happens at hand-out,
        // not at creation.
        EXPECT_EQ(Element(e.get()).sets, 0);
    }
    // The back of the list is the next one out, the same end at which returned objects arrive.
    GameObject* last = pool._elements.back().get();
    EXPECT_EQ(pool.GetElement(), last);
    EXPECT_EQ(pool._elements.size(), 2u);
}

TEST_F(Pools, AnObjectReturnedTwiceIsListedOnce) {
    LoadPool("Pool", 0);
    Pool& pool = *poolObject->GetComponent<Pool>();
    GameObject* a = pool.GetElement();
    pool.AddElement(a);
    // The second return must leave the list as it was. With two entries, two later requests would
    // share one object.
    pool.AddElement(a);
    EXPECT_EQ(pool.GetElement(), a);
    // The single entry is used up by the line before, so this request has to make a copy.
    EXPECT_NE(pool.GetElement(), a);
}

TEST_F(Pools, AnElementsPoolHandsOutInCreationOrderAndThenFirstReturnedFirst) {
    LoadPool("ElementsPool", 3);
    auto& pool = *poolObject->GetComponent<ElementsPool>();
    ASSERT_EQ(pool._elemets.size(), 3u);
    std::vector<IPoolElement*> out;
    // Nothing is returned between the requests, so the three pointers show the order of the free
    // list itself.
    for (int i = 0; i < 3; ++i) out.push_back(pool.GetElement());
    auto* first = dynamic_cast<CountingElement*>(out[0]);
    auto* second = dynamic_cast<CountingElement*>(out[1]);
    auto* third = dynamic_cast<CountingElement*>(out[2]);
    ASSERT_TRUE(first && second && third);
    // Rising serials mean that the oldest copy leaves first, the reverse of Pool, which hands out
    // from the back.
    EXPECT_LT(first->serial, second->serial);
    EXPECT_LT(second->serial, third->serial);
    // Set once, at creation; handed out neither reset nor begun.
    EXPECT_EQ(first->sets, 1);
    // This pool leaves Reset to whoever takes the element, whereas Pool calls it at each hand-out.
    EXPECT_EQ(first->resets, 0);
    EXPECT_EQ(first->pool, &pool);

    // Empty now: a request makes a new element. Returns come back first in, first out.
    IPoolElement* fresh = pool.GetElement();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh != out[0] && fresh != out[1] && fresh != out[2]);
    // Returned out of their creation order, third then first, so the two checks below can tell
    // first returned, first out from a list sorted by age.
    pool.AddElement(out[2]);
    pool.AddElement(out[0]);
    EXPECT_EQ(pool.GetElement(), out[2]);
    EXPECT_EQ(pool.GetElement(), out[0]);
}

TEST_F(Pools, AnElementsPoolWhoseTemplateHasNoPooledElementLogsOnceAndServesNothing) {
    LoadPool("ElementsPool", 2, "[]");
    auto& pool = *poolObject->GetComponent<ElementsPool>();
    // One error although two start copies were asked for, and the requests below are served with
    // null.
    EXPECT_EQ(engine::Log::Errors("Prefab doesn't exitst IPoolElemets"), 1);
    EXPECT_TRUE(pool._elemets.empty());
    // The true argument includes inactive objects, so a failed copy left lying inactive would also
    // raise the count.
    const size_t objects = engine::FindObjectsOfType<engine::Transform>(true).size();
    EXPECT_EQ(pool.GetElement(), nullptr);
    EXPECT_EQ(pool.GetElement(), nullptr);
    // Destroyed objects go at the frame's end, so the count is compared only after a step.
    world.Step(1, 0.02);
    EXPECT_EQ(engine::FindObjectsOfType<engine::Transform>(true).size(), objects);  // no orphan copies
}

TEST_F(Pools, AnElementDestroyedWhileFreeIsNotHandedOutAgain) {
    LoadPool("ElementsPool", 2);
    auto& pool = *poolObject->GetComponent<ElementsPool>();
    // The front is the next to be handed out, so the request below would meet the destroyed
    // element first.
    Component* doomed = pool._elemets.front().get();
    engine::Destroy(doomed->gameObject());
    world.Step(1, 0.02);
    IPoolElement* e = pool.GetElement();
    ASSERT_NE(e, nullptr);
    // The cast crosses from the interface to the object's component base, so it needs a live
    // object and not merely a pointer that isn't null.
    EXPECT_NE(dynamic_cast<Component*>(e), nullptr);
    // Of the two start copies one was destroyed and one is handed out, so the dead entry has left
    // the list as well.
    EXPECT_TRUE(pool._elemets.empty());
}

// --- pooled effects --------------------------------------------------------------------------

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::timeScale(1.0f);
        // The two templates differ in nothing but id and name, so the name of a handed-out effect
        // tells which pool it came from.
        ASSERT_TRUE(world.LoadJson(R"({"name": "Effects", "objects": [
            {"name": "Bounce", "id": "bounce", "active": false, "components": [
                {"type": "ParticleSystem", "looping": false, "playOnAwake": false},
                {"type": "BounceEffect", "_returnToPoolTime": 0.5}]},
            {"name": "Sparks", "id": "sparks", "active": false, "components": [
                {"type": "ParticleSystem", "looping": false, "playOnAwake": false},
                {"type": "BounceEffect", "_returnToPoolTime": 0.5}]},
            {"name": "BouncePool", "id": "bouncePool", "components": [
                {"type": "Pool", "_elementsPrefab": "#bounce", "_startSize": 1}]},
            {"name": "ShootPool", "id": "shootPool", "components": [
                {"type": "Pool", "_elementsPrefab": "#sparks", "_startSize": 1}]},
            {"name": "Effects", "components": [
                {"type": "EffectsManager", "_bounceEffectPool": "#bouncePool", "_shootsEffectPool": "#shootPool"}]}]})"));
        world.Step(1, 0.02);
        // The tests reach the manager through this static pointer, so without it each one would
        // dereference null.
        ASSERT_TRUE(EffectsManager::Instance);
    }

    testing_support::TestWorld world;
};

TEST_F(Effects, ShootGivesTheShootEffectAndEveryOtherValueTheBounceEffect) {
    struct Case {
        EffectType type;
        const char* name;
    };
    // The value 7 is neither of the two named effects and stands for any unknown type, which falls
    // back to the bounce.
    for (Case c : {Case{EffectType::Shoot, "Sparks"}, Case{EffectType::Bounce, "Bounce"},
                   Case{static_cast<EffectType>(7), "Bounce"}}) {
        GameObject* effect = EffectsManager::Instance->GetEffect(c.type);
        ASSERT_NE(effect, nullptr);
        // Compares the beginning only, since a copy's name may carry something after the
        // template's.
        EXPECT_EQ(effect->name().rfind(c.name, 0), 0u) << effect->name();
        // Each pool starts with one copy. Giving it back lets the second bounce request find it
        // free again.
        effect->GetComponent<BounceEffect>()->ReturnToPool();
    }
}

TEST_F(Effects, AHandedOutEffectPlaysAtTheOriginAndReturnsByItselfAfterItsTime) {
    auto& pool = *world.Find("BouncePool")->GetComponent<Pool>();
    GameObject* effect = EffectsManager::Instance->GetEffect(EffectType::Bounce);
    ASSERT_NE(effect, nullptr);
    auto* bounce = effect->GetComponent<BounceEffect>();
    EXPECT_TRUE(effect->activeSelf());
    // Taken out of the pool's node while it plays; the return at the end of the test puts it back
    // there.
    EXPECT_EQ(effect->transform()->parent(), nullptr);
    EXPECT_EQ(effect->transform()->position(), engine::kZero);
    EXPECT_TRUE(effect->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_FALSE(bounce->_inPool);
    EXPECT_TRUE(pool._elements.empty());

    world.Step(20, 0.02);  // 0.4 s
    EXPECT_TRUE(effect->activeSelf());
    // 26 steps of 0.02 s make 0.52 s, just past the return time of 0.5 s, where the 20 steps
    // before stopped short of it.
    world.Step(6, 0.02);
    EXPECT_FALSE(effect->activeSelf());
    EXPECT_TRUE(bounce->_inPool);
    ASSERT_EQ(pool._elements.size(), 1u);
    EXPECT_EQ(pool._elements[0].get(), effect);
    EXPECT_EQ(effect->transform()->parent(), pool.transform());
}

TEST_F(Effects, TwoRequestsInARowFromAPoolOfOneMakeANewCopyAndBothPlay) {
    GameObject* first = EffectsManager::Instance->GetEffect(EffectType::Bounce);
    GameObject* second = EffectsManager::Instance->GetEffect(EffectType::Bounce);
    ASSERT_TRUE(first && second);
    // The first request empties the pool, so the second must not take back the effect that is
    // still playing.
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->GetComponent<engine::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(second->GetComponent<engine::ParticleSystem>()->isPlaying());
    // Both come back on their own, and the pool then holds two.
    world.Step(40, 0.02);
    // 40 steps are 0.8 s, longer than the 0.5 s of either effect. The extra copy stays in the
    // pool, which has grown from one to two.
    EXPECT_EQ(world.Find("BouncePool")->GetComponent<Pool>()->_elements.size(), 2u);
}

TEST_F(Effects, AnEffectReturnedEarlyDoesNotReturnAgainWhenItsOldTimerWouldHaveEnded) {
    auto& pool = *world.Find("BouncePool")->GetComponent<Pool>();
    GameObject* effect = EffectsManager::Instance->GetEffect(EffectType::Bounce);
    world.Step(10, 0.02);
    // Returned by hand after 0.2 s, with 0.3 s of its timer still to run.
    effect->GetComponent<BounceEffect>()->ReturnToPool();
    GameObject* again = EffectsManager::Instance->GetEffect(EffectType::Bounce);
    // The test means something only if the same object comes back, since the old timer belonged to
    // that object.
    ASSERT_EQ(again, effect);
    world.Step(20, 0.02);  // past the 0.5 s at which the first hand-out's timer would have ended
    EXPECT_TRUE(effect->activeSelf());
    // The second hand-out has now played 30 steps, or 0.6 s, so its own timer has ended.
    world.Step(10, 0.02);
    EXPECT_FALSE(effect->activeSelf());
    // One entry: the early return and the timed one did not list the object twice.
    EXPECT_EQ(pool._elements.size(), 1u);
}

}  // namespace
