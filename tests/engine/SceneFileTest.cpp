/*
 * Loads scenes, templates and config assets from a fixtures folder into a live engine, then checks
 * the objects, their references and the hooks that ran. Marker components write their hooks to a
 * shared journal as "name:Hook" lines, so the order of calls can be compared as text. Reading it
 * through Journal() also empties it, so a comparison covers only what happened since the last
 * read. The tests go from reading and writing documents, through copying object trees, to
 * replacing scenes and unloading assets. After each test the engine must still report no broken
 * invariants.
 */
#include "EngineTestTypes.h"

#include "core/Log.h"
#include "engine/Instantiate.h"
#include "engine/Resources.h"
#include "engine/SceneFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace crease {
namespace {

using namespace crease::test;
using Lines = std::vector<std::string>;

class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestTypes();
        engine.resources().SetRoot(FixturesRoot());
        // The journal lives outside the fixture, so lines left by an earlier test would otherwise
        // show up in this one's first comparison.
        MarkerJournal().clear();
    }
    void TearDown() override { EXPECT_EQ(engine.CheckInvariants(), Lines{}); }
    // Hands over the lines so far and starts afresh. Called without using the result, it throws
    // away hooks a test does not want to compare.
    Lines Journal()
    {
        Lines taken = MarkerJournal();
        MarkerJournal().clear();
        return taken;
    }
    Engine engine;
};

TEST_F(SceneFileTest, ReadsEveryFieldKindAndResolvesReferencesById)
{
    ASSERT_TRUE(engine.LoadScene("Fields"));
    EXPECT_EQ(engine.activeScene().name(), "Fields");
    ASSERT_EQ(engine.activeScene().rootCount(), 1u);
    GameObject* board = engine.activeScene().rootObjects()[0];
    Transform* pivot = board->transform()->Find("Pivot");
    ASSERT_NE(pivot, nullptr);
    EXPECT_FALSE(pivot->gameObject()->activeSelf());
    EXPECT_NEAR(board->transform()->localEulerAngles().z, 90.0f, 1e-4f);
    EXPECT_EQ(board->transform()->localScale(), glm::vec3(2));

    Holder* h = board->GetComponent<Holder>();
    Holder* other = pivot->gameObject()->GetComponent<Holder>();
    ASSERT_TRUE(h && other);
    EXPECT_FALSE(other->enabled());
    EXPECT_EQ(h->count, 7);
    EXPECT_EQ(h->speed, 0.25f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->label, "front");
    EXPECT_EQ(h->v2, glm::vec2(1, 2));
    EXPECT_EQ(h->v3, glm::vec3(1, 2, 3));
    // Compared by its effect: the x axis must land on y, as a quarter turn about z would carry it.
    EXPECT_NEAR((h->turn * glm::vec3(1, 0, 0)).y, 1.0f, 1e-5f);
    EXPECT_EQ(h->colour, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(h->kind, Kind::Two);
    ASSERT_EQ(h->ways.size(), 1u);
    EXPECT_EQ(h->ways[0].name, "white");
    EXPECT_EQ(h->ways[0].lines, (std::vector<int>{0, 2}));
    EXPECT_EQ(h->names, (std::map<int, std::string>{{3, "three"}}));
    EXPECT_EQ(h->target.Get(), pivot->gameObject());
    EXPECT_EQ(h->peer.Get(), other);
    EXPECT_EQ(h->place.Get(), pivot) << "an object id names its transform in a Transform field";
    // The empty third entry keeps its place in the list instead of being dropped, so the indices
    // of a list stay as written.
    ASSERT_EQ(h->peers.size(), 3u);
    EXPECT_EQ(h->peers[0].Get(), h);
    EXPECT_EQ(h->peers[1].Get(), other);
    EXPECT_FALSE(h->peers[2]);
    // The two holders name each other, so one of the references points at a component that comes
    // later in the file. Ids can therefore be resolved only once both exist.
    EXPECT_EQ(other->peer.Get(), h);
    ASSERT_TRUE(h->config);
    EXPECT_EQ(h->config->level, 5);
    EXPECT_EQ(h->config, engine.resources().Load<TestConfig>("Config")) << "loaded once, then cached";
    ASSERT_TRUE(h->config->lineTemplate);
    EXPECT_EQ(h->config->lineTemplate->tag, "line");
    EXPECT_EQ(h->config->lineTemplate->gameObject()->scene(), nullptr) << "a template's objects are in no scene";
}

TEST_F(SceneFileTest, WritingAndReadingBackGivesTheSameDocument)
{
    ASSERT_TRUE(engine.LoadScene("Fields"));
    Holder* h = engine.activeScene().rootObjects()[0]->GetComponent<Holder>();
    // Neither 0.1 nor a third has an exact binary form. Widened to double, 0.1f would print as
    // 0.10000000149011612, so these values show whether the writer keeps to float digits.
    h->speed = 0.1f;
    h->v2 = {1.0f / 3.0f, 1e-7f};
    nlohmann::json first, second;
    ASSERT_TRUE(SceneWriter(engine).Write(engine.activeScene().rootObjects(), first));

    // Reading into a second engine means that what is written the second time can come only from
    // the document and the fixtures, not from objects of the first engine.
    Engine other;
    other.resources().SetRoot(FixturesRoot());
    std::vector<GameObject*> roots;
    ASSERT_TRUE(SceneReader(other).Read(first, "written.json", roots));
    ASSERT_TRUE(SceneWriter(other).Write(roots, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first["objects"][0]["components"][0]["config"], "Config");
    // Floats are written with their own shortest digits, and read back to the same float.
    EXPECT_EQ(first["objects"][0]["components"][0]["speed"].dump(), "0.1");
    EXPECT_EQ(first["objects"][0]["components"][0]["v2"].dump(), "[0.33333334,1e-07]");
    EXPECT_EQ(roots[0]->GetComponent<Holder>()->v2, h->v2);
    // A reference to an object in the tree is stored as that object's id, here the Pivot child's,
    // while an asset is stored by its path, as config is above.
    EXPECT_EQ(first["objects"][0]["components"][0]["target"], first["objects"][0]["children"][0]["id"]);
    for (GameObject* r : roots)
        other.DestroyImmediate(r);
    // The last call counts: the fixture's engine is left current for TearDown, whichever of the
    // two was current before.
    other.MakeCurrent();
    engine.MakeCurrent();
}

TEST_F(SceneFileTest, WritingARunTimeReferenceOutsideTheTreeFails)
{
    GameObject* a = engine.CreateGameObject("a");
    GameObject* outside = engine.CreateGameObject("outside");
    Holder* h = a->AddComponent<Holder>();
    h->target = outside;
    nlohmann::json doc;
    LogCapture log;
    // Only a is handed to the writer, so an id for the outside object would name nothing in the
    // document. The write fails instead of dropping the reference, and the message gives the way
    // to the field by index.
    EXPECT_FALSE(SceneWriter(engine).Write({a}, doc));
    EXPECT_EQ(log.Texts(LogLevel::Error),
              Lines{"objects[0].components[0] (Holder).target: refers to 'outside', which is neither among the written "
                    "objects nor a template root"});
}

TEST_F(SceneFileTest, TemplateCopiesPointAtTheirOwnParts)
{
    GameObject* level = engine.resources().LoadTemplate("Levels/Level1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(engine.resources().LoadTemplate("Levels/Level1"), level);
    EXPECT_EQ(Journal(), Lines{}) << "a template's components are never awoken";

    GameObject* holderObject = engine.CreateGameObject("holder");
    GameObject* copies[2];
    for (GameObject*& copy : copies) {
        copy = Instantiate(level, holderObject->transform());
        ASSERT_NE(copy, nullptr);
    }
    // Within a copy the parent comes before its child, and a component gets both Awake and
    // OnEnable before the next one is awoken. The first copy is finished before the second begins.
    // There is no Start, as no frame has run.
    EXPECT_EQ(Journal(), (Lines{"level:Awake", "level:OnEnable", "paper:Awake", "paper:OnEnable", "level:Awake",
                                "level:OnEnable", "paper:Awake", "paper:OnEnable"}));
    // The template's parts refer to each other. In a copy these references must lead to the copy's
    // own parts, or both copies would share the template's.
    for (GameObject* copy : copies) {
        Marker* top = copy->GetComponent<Marker>();
        Transform* paper = copy->transform()->Find("Paper");
        ASSERT_NE(paper, nullptr);
        Marker* under = paper->gameObject()->GetComponent<Marker>();
        EXPECT_EQ(top->partner.Get(), under);
        EXPECT_EQ(under->partner.Get(), top);
        EXPECT_EQ(top->spot.Get(), paper);
        EXPECT_EQ(under->spot.Get(), copy->transform());
        EXPECT_EQ(copy->transform()->parent(), holderObject->transform());
        EXPECT_EQ(paper->localPosition(), glm::vec3(0, 0, 0.5f));
    }
    EXPECT_NE(copies[0]->GetComponent<Marker>()->partner.Get(), copies[1]->GetComponent<Marker>()->partner.Get());
    // The template itself is untouched, and stays out of the scene.
    Marker* original = level->GetComponent<Marker>();
    EXPECT_EQ(original->partner->gameObject()->transform()->parent(), level->transform());
    LogCapture log;
    // Parenting across the border is refused in both directions, and each refusal logs one line,
    // hence the two lines below.
    EXPECT_FALSE(level->transform()->SetParent(holderObject->transform()));
    EXPECT_FALSE(holderObject->transform()->SetParent(level->transform()));
    EXPECT_EQ(level->scene(), nullptr);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(Journal(), Lines{});
}

TEST_F(SceneFileTest, CopyingALiveTreeKeepsReferencesThatLeaveIt)
{
    GameObject* outside = engine.CreateGameObject("outside");
    GameObject* root = engine.CreateGameObject("root");
    root->transform()->SetPosition({3, 0, 0});
    GameObject* kid = engine.CreateGameObject("kid", root->transform());
    Holder* top = root->AddComponent<Holder>();
    Holder* low = kid->AddComponent<Holder>();
    // One reference stays inside the tree and one leaves it. The copy must redirect the first to
    // its own child and keep the second as it is.
    top->peer = low;
    top->target = outside;
    top->peers = {top, low, nullptr};
    top->ways = {{"w", glm::vec4(1), {4}}};
    low->SetEnabled(false);

    // Given a component, Instantiate copies the whole object with its children and returns the
    // matching component of the copy.
    Holder* copyTop = Instantiate(top);
    ASSERT_NE(copyTop, nullptr);
    GameObject* copy = copyTop->gameObject();
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->transform()->position(), glm::vec3(3, 0, 0));
    Holder* copyLow = copy->transform()->GetChild(0)->gameObject()->GetComponent<Holder>();
    EXPECT_EQ(copyTop->peer.Get(), copyLow);
    EXPECT_EQ(copyTop->target.Get(), outside);
    EXPECT_EQ(copyTop->peers[0].Get(), copyTop);
    EXPECT_EQ(copyTop->peers[1].Get(), copyLow);
    EXPECT_FALSE(copyTop->peers[2]);
    EXPECT_EQ(copyTop->ways[0].lines, std::vector<int>{4});
    EXPECT_FALSE(copyLow->enabled());

    kid->AddComponent<Unregistered>();
    LogCapture log;
    // Counted after the unregistered component is added, so only the failed copy could change the
    // number. The component sits on the child, yet nothing of the root may be left behind either.
    const std::size_t before = engine.AllObjects().size();
    EXPECT_EQ(Instantiate(root), nullptr);
    EXPECT_EQ(engine.AllObjects().size(), before);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              Lines{"Instantiate: kid has a component of type test::Unregistered, which is not registered, so it cannot be copied"});
}

TEST_F(SceneFileTest, MarkedObjectsSurviveASceneLoad)
{
    ASSERT_TRUE(engine.LoadScene("First"));
    // A frame runs first so that the keeper has its Start behind it before it is carried over; the
    // check for a second Start further down depends on this.
    engine.Update(0.1f);
    GameObject* keeper = engine.Find("Keeper");
    // Menu is destroyed by the next load. A handle can be tested afterwards, where a plain pointer
    // would dangle.
    Handle<GameObject> menu(engine.Find("Menu"));
    ASSERT_TRUE(keeper && menu);
    DontDestroyOnLoad(keeper);
    Journal();

    ASSERT_TRUE(engine.LoadScene("Second"));
    // The old scene's objects are disabled and destroyed before the new ones awake. The keeper
    // adds no line, since moving it is neither a disable nor an enable.
    EXPECT_EQ(Journal(), (Lines{"menu:OnDisable", "menu:OnDestroy", "controller:Awake", "controller:OnEnable"}));
    EXPECT_FALSE(menu);
    EXPECT_FALSE(keeper->IsDestroyed());
    EXPECT_EQ(keeper->scene(), &engine.dontDestroyOnLoadScene());
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_NE(engine.FindObjectOfType<Marker>(), nullptr);
    engine.Update(0.1f);
    EXPECT_EQ(Journal(), Lines{"controller:Start"}) << "the keeper started in the first scene and does not again";
    ASSERT_TRUE(engine.LoadScene("First"));
    EXPECT_TRUE(Handle<GameObject>(keeper)) << "still there after a second load";
}

TEST_F(SceneFileTest, ASceneLoadAskedForDuringAFrameHappensAtItsEnd)
{
    ASSERT_TRUE(engine.LoadScene("First"));
    engine.AddFrameCallback(FramePhase::AfterUpdate, [&](float) {
        // The callback runs in each frame, and the check limits the request to the first.
        // LoadScene returns true here for a request taken on, while the active scene stays First
        // until the frame ends.
        if (engine.frameCount() == 1) {
            EXPECT_TRUE(engine.LoadScene("Second"));
            EXPECT_EQ(engine.activeScene().name(), "First");
        }
    });
    engine.Update(0.1f);
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(engine.Find("Menu"), nullptr);
}

TEST_F(SceneFileTest, ASceneLoadAskedForByAHookDuringALoadComesAfterIt)
{
    // The relay's OnDestroy runs while the load of First is clearing the old scene, so its request
    // arrives in the middle of another load. It has to wait: First is loaded whole, then Second
    // replaces it, all before the outer LoadScene returns.
    class Relay : public Component {
    protected:
        void OnDestroy() override { engine()->LoadScene("Second"); }
    };
    engine.CreateGameObject("relay")->AddComponent<Relay>();
    ASSERT_TRUE(engine.LoadScene("First"));
    EXPECT_EQ(engine.activeScene().name(), "Second");
    EXPECT_EQ(engine.Find("Menu"), nullptr);
    EXPECT_NE(engine.Find("Controller"), nullptr);
    // A single root shows that nothing of First was left mixed in with Second.
    EXPECT_EQ(engine.activeScene().rootCount(), 1u);
}

TEST_F(SceneFileTest, AssetsLoadByPathWithATypeCheckAndUnloadWhenUnused)
{
    // The error text is only the start of the expected message. asOther picks the type to ask for,
    // because a template argument cannot be chosen from the table at run time.
    struct Case {
        const char* path;
        bool asOther;
        const char* error;
    };
    const Case cases[] = {
        {"Missing", false, "Missing: no such asset (looked for Missing.json"},
        {"Other", false, "Other: is a OtherConfig, not a TestConfig"},
        {"Levels/Level1", false, "Levels/Level1: is a template, not a TestConfig"},
        {"Config", true, "Config: is a TestConfig, not a OtherConfig"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const bool loaded = c.asOther ? engine.resources().Load<OtherConfig>(c.path) != nullptr
                                      : engine.resources().Load<TestConfig>(c.path) != nullptr;
        EXPECT_FALSE(loaded) << c.path;
        ASSERT_EQ(log.Lines().size(), 1u) << c.path;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(log.Lines()[0].text.rfind(c.error, 0), 0u) << log.Lines()[0].text;
    }

    // Config holds the Line template; the scene holds Level1 through a field.
    std::shared_ptr<TestConfig> config = engine.resources().Load<TestConfig>("Config");
    ASSERT_TRUE(engine.resources().Load<OtherConfig>("Other"));
    ASSERT_TRUE(engine.LoadScene("Second"));
    Handle<GameObject> level(engine.resources().LoadTemplate("Levels/Level1"));
    // A handle watches the Line template without keeping it loaded; config is what holds it.
    Handle<Marker> line = config->lineTemplate;
    ASSERT_TRUE(level && line);
    EXPECT_EQ(engine.resources().UnloadUnusedAssets(), 1u) << "only Other is free";
    EXPECT_TRUE(level);
    EXPECT_TRUE(line);
    EXPECT_EQ(engine.resources().PathOf(config.get()), "Config");

    ASSERT_TRUE(engine.LoadScene("First"));
    // With the scene that used Level1 gone and this last outside pointer to Config dropped, only
    // the cache still holds them.
    config.reset();
    Journal();
    // Line becomes free only when Config goes, so unloading has to look again after each release
    // until nothing more comes free.
    EXPECT_EQ(engine.resources().UnloadUnusedAssets(), 3u) << "Level1, Config, then Line, which only Config held";
    EXPECT_FALSE(level);
    EXPECT_EQ(engine.resources().cachedCount(), 0u);
    EXPECT_EQ(Journal(), Lines{}) << "dropping a template runs none of its hooks";
}

} // namespace
} // namespace crease
