#include "core/Log.h"
#include "engine/Engine.h"
#include "infra/Singleton.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

class MenuManager : public Singleton<MenuManager> {
public:
    int starts = 0;
    static inline int allStarts = 0;

protected:
    void Start() override
    {
        ++starts;
        ++allStarts;
    }
};

struct ComponentSingleton : ::testing::Test {
    ComponentSingleton() { MenuManager::allStarts = 0; }
    Engine engine;
    LogCapture log;

    MenuManager* Spawn(const char* name) { return engine.CreateGameObject(name)->AddComponent<MenuManager>(); }
};

TEST_F(ComponentSingleton, SecondInstanceDestroysItsObjectAndLogsOnce)
{
    MenuManager* first = Spawn("First");
    Handle<GameObject> second = Spawn("Second")->gameObject();
    EXPECT_EQ(log.Lines(), (std::vector<LogLine>{{LogLevel::Error, "2 instances of MenuManager destroy 1", LogId::SecondInstance}}));

    engine.Update(1.0f / 60.0f);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(MenuManager::I(), first);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(engine.Find("First"), first->gameObject());
}

TEST_F(ComponentSingleton, DuplicateDoesNotStartBeforeItGoes)
{
    Spawn("First");
    MenuManager* duplicate = Spawn("Second");
    Handle<MenuManager> handle(duplicate);
    // The frame's Starts run before its end-of-frame destroys.
    engine.Update(1.0f / 60.0f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(MenuManager::allStarts, 1);
    EXPECT_EQ(log.Texts().size(), 1u);
}

TEST_F(ComponentSingleton, AfterDestructionTheNextInstanceIsFound)
{
    EXPECT_EQ(MenuManager::I(), nullptr);
    MenuManager* first = Spawn("First");
    EXPECT_EQ(MenuManager::I(), first);
    DestroyImmediate(first->gameObject());
    EXPECT_EQ(MenuManager::I(), nullptr);

    // An instance made while another was alive does not claim the place...
    MenuManager* next = Spawn("Next");
    EXPECT_EQ(MenuManager::I(), next);
    // ...and one waiting in the scene is found once the instance in use goes.
    GameObject* later = engine.CreateGameObject("Later");
    later->SetActive(false);
    MenuManager* waiting = later->AddComponent<MenuManager>();
    DestroyImmediate(next->gameObject());
    EXPECT_EQ(MenuManager::I(), nullptr) << "an inactive object is not found";
    later->SetActive(true); // its Awake runs now and takes the free place
    EXPECT_EQ(MenuManager::I(), waiting);
    EXPECT_TRUE(log.Texts().empty());
}

} // namespace
} // namespace crease
