/*
 * Builds a small resource folder on disk, installs in-memory backends and lets a test drive a
 * LevelController one frame at a time. SetUp prepares files, configuration and services but no
 * controller, so a test can still change the saved counters before it calls StartController. From
 * then on taps go straight to OnPointerDown, and time passes only through Frame and the helpers
 * built on it. TearDown restores the earlier store, clears the analytics service and deletes the
 * folder.
 */
#pragma once

// A gameplay scene in miniature for the level controller: three level templates made from the
// two-line fixture (each named after its template, with a flat picture added), a line pool, a
// camera over the sheet, the saved state in memory, captured analytics, the ad policy, and a
// theme bar with its unlock panel and a rate-us panel.

#include "core/Log.h"
#include "engine/KeyValueStore.h"
#include "engine/MemoryKeyValueStore.h"
#include "engine/ParticleSystem.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"
#include "level/FoldlineManager.h"
#include "level/LevelController.h"
#include "level/LevelTypes.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/RateUs.h"
#include "progress/ThemeProgressManager.h"
#include "progress/ThemeUnlockManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsSdk.h"
#include "services/TelemetryManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace crease::test {

class CapturedAnalytics : public AnalyticsSdk {
public:
    // The callback runs inside this call, so the caller has its answer without a frame having to
    // pass.
    void CheckAndFixDependencies(DependencyCallback onMainThread) override { onMainThread(DependencyStatus::Available); }
    void SetUserProperty(std::string_view, std::string_view) override {}
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override
    {
        // The name is copied because a string_view only borrows the caller's characters. Events
        // stay in the order logged, so two runs can be compared with ==.
        events.emplace_back(std::string(name), parameters);
    }
    void CrashLog(std::string_view) override {}
    void CrashSetCustomKey(std::string_view, std::string_view) override {}
    std::vector<TelemetryManager::Event> events;
};

class LevelControllerWorld : public ::testing::Test {
protected:
    // Both the number of level files written and the configured publicLevel, so a wrapped index
    // has a file: saved counter 3 gives 3 % 3 = 0, which is Level1.
    static constexpr int TEMPLATES = 3;

    Engine engine;
    // Must stay declared after engine, because members are initialised in declaration order.
    FrameSystems& frame = FrameSystems::Of(engine);
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<KeyValueStore> previousStore;
    std::shared_ptr<CapturedAnalytics> analytics = std::make_shared<CapturedAnalytics>();
    std::filesystem::path root;
    // Null until StartController runs; Level, LevelName and TapAt dereference it without a check.
    LevelController* controller = nullptr;
    GameObject* hint = nullptr;
    Text* levelText = nullptr;
    ParticleSystem* confetti = nullptr;
    Slider* slider = nullptr;
    ThemeProgressManager* themeProgress = nullptr;
    ThemeUnlockManager* unlockPanel = nullptr;
    RateUs* rateUs = nullptr;

    void SetUp() override
    {
        // The engine's singletons and shared fields start fresh with it; only the installed
        // backends (the store, the analytics service) are the process's and are swapped here.
        RegisterLevelTypes();
        previousStore = KeyValueStore::SetCurrent(store);

        root = std::filesystem::path(::testing::TempDir()) /
               ("controller-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // copy_file refuses to overwrite, so leftovers of a run that never reached TearDown have
        // to go before WriteResources.
        std::filesystem::remove_all(root);
        WriteResources();
        engine.resources().SetRoot(root);

        auto data = std::make_shared<DataManager>();
        data->publicLevel = TEMPLATES;
        data->lineRenderTemplate = "FoldLine";
        data->rateUsShowValue = 9;
        data->textureWhite = "Materials/White";
        data->textureBlack = "Materials/Black";
        data->textureWithOutline = "Materials/Outline";
        // The second theme is reached on the second win, the third on the ninth.
        for (int threshold : {0, 2, 9}) {
            ThemeStruct theme;
            theme.unlockCondtion = threshold;
            theme.themeName = "T" + std::to_string(threshold);
            theme.icon = theme.iconLarge = theme.sprite = "Pictures/Piece";
            data->themes.push_back(theme);
        }
        // No configuration file is written under root, so the data goes straight into the cache.
        DataManager::cachedInstance = data;

        // Installed before TelemetryManager is added, so that component finds this backend from
        // the start.
        AnalyticsSdk::SetCurrent(analytics);
        engine.CreateGameObject("Telemetry")->AddComponent<TelemetryManager>();
        engine.CreateGameObject("Ads")->AddComponent<AdsManager>();
        engine.CreateGameObject("FoldlineManager")->AddComponent<FoldlineManager>();
        GameObject* camera = engine.CreateGameObject("Main Camera");
        // Centred on the picture, which WriteResources places at (2, 1), and ten units from the z
        // = 0 plane that TapAt aims at.
        camera->transform()->SetPosition({2.0f, 1.0f, -10.0f});
        camera->AddComponent<Camera>();
    }

    void TearDown() override
    {
        EXPECT_TRUE(engine.CheckInvariants().empty());
        AnalyticsSdk::SetCurrent(nullptr);
        KeyValueStore::SetCurrent(previousStore);
        std::filesystem::remove_all(root);
    }

    // Levels/Level1..3: the two-line fixture under the template's own name, with a flat picture.
    void WriteResources()
    {
        const std::filesystem::path fixtures = CREASE_SOURCE_DIR "/tests/level/fixtures";
        std::filesystem::create_directories(root / "Levels");
        std::filesystem::create_directories(root / "Pictures");
        std::filesystem::copy_file(fixtures / "Pictures/Piece.png", root / "Pictures/Piece.png");
        std::filesystem::copy_file(fixtures / "FoldLine.json", root / "FoldLine.json");
        nlohmann::json level = nlohmann::json::parse(std::ifstream(fixtures / "Levels/TwoLines.json"));
        // A reference into the parsed document: edits made through object are what level.dump
        // writes out.
        nlohmann::json& object = level["objects"][0];
        for (nlohmann::json& component : object["components"])
            if (component["type"] == "MeshFolder2D") {
                // Refers to the MeshFilter added below with id 901; the two numbers must stay
                // equal.
                component["mainImageMesh"] = 901;
                component["mainImageTexture"] = "Pictures/Piece";
            }
        object["children"].push_back({{"id", 900},
                                      {"name", "MainImage"},
                                      {"transform", {{"position", {2, 1, 0}}}},
                                      {"components",
                                       {{{"type", "MeshFilter"}, {"id", 901}}, {{"type", "MeshRenderer"}, {"id", 902}}}}});
        std::filesystem::create_directories(root / "Materials");
        for (const char* name : {"White", "Black", "Outline"})
            std::ofstream(root / "Materials" / (std::string(name) + ".json"))
                << R"({"type": "Material", "name": ")" << name << R"(", "shader": "Paper"})";
        // Only the name differs between the files, which is how tests tell the templates apart.
        // Files count from 1 while the saved counter starts at 0, so counter 0 plays Level1.
        for (int i = 1; i <= TEMPLATES; ++i) {
            object["name"] = "Level" + std::to_string(i);
            std::ofstream(root / ("Levels/Level" + std::to_string(i) + ".json")) << level.dump(1);
        }
    }

    // The controller with its scene references, started in the first frame.
    void StartController()
    {
        hint = engine.CreateGameObject("TapToFold");
        levelText = engine.CreateGameObject("LevelText")->AddComponent<Text>();
        confetti = engine.CreateGameObject("Confetti")->AddComponent<ParticleSystem>();
        confetti->gameObject()->SetActive(false);

        GameObject* unlock = engine.CreateGameObject("UnlockPanel");
        unlockPanel = unlock->AddComponent<ThemeUnlockManager>();
        unlock->SetActive(false);
        GameObject* bar = engine.CreateGameObject("ThemeBar");
        slider = engine.CreateGameObject("Slider")->AddComponent<Slider>();
        slider->transform()->SetParent(bar->transform(), false);
        themeProgress = bar->AddComponent<ThemeProgressManager>();
        themeProgress->slider = slider;
        themeProgress->themeUnlockManager = unlockPanel;
        GameObject* rate = engine.CreateGameObject("RateUs");
        rateUs = rate->AddComponent<RateUs>();
        rate->SetActive(false);

        GameObject* holder = engine.CreateGameObject("Level Holder");
        GameObject* object = engine.CreateGameObject("LevelController");
        controller = object->AddComponent<LevelController>();
        controller->tapToFoldObject = hint;
        controller->levelText = levelText;
        controller->particles = {confetti};
        controller->transLevel = holder->transform();
        controller->themeProgressManager = themeProgress;
        controller->ratePanel = rateUs;
        // The controller starts in this frame, so its references must all be set above. The first
        // level exists on return, and tests read it right away.
        Frame();
    }

    void Frame() { frame.RunFrame(1.0f / 60.0f); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    void Wait(double seconds)
    {
        // Adding a half before the cut rounds to the nearest frame: 0.4 s becomes 24.5 and runs 24
        // frames. A zero or negative time runs none.
        for (int i = static_cast<int>(seconds * 60.0 + 0.5); i > 0; --i)
            Frame();
    }

    // Fetch this again after a reset or a win, since the controller then puts a new level in place
    // of the old one.
    BaseLevel* Level() const { return controller->level.Get(); }
    std::string LevelName() const { return Level() ? Level()->gameObject()->name : std::string(); }

    // A tap on the paper at a world point, through the camera as a touch would come.
    void TapAt(float x, float y)
    {
        const glm::vec3 screen = Camera::main()->WorldToScreenPoint({x, y, 0.0f});
        PointerEventData data;
        data.position = {screen.x, screen.y};
        // Nothing enters frame.input and no frame runs here, so a fold started by the tap plays
        // out only in later frames.
        controller->OnPointerDown(data);
    }
    // Folds both lines of the two-line level, each turn played out.
    void FoldBoth()
    {
        TapAt(1.0f, 1.0f);
        Wait(0.4);
        TapAt(3.0f, 1.0f);
        // When this returns, a win is under way and isLevelPlaying is true; the flag drops again
        // about two seconds later, when the next level takes over.
        Wait(0.4);
    }
};

} // namespace crease::test
