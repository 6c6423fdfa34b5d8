// The level controller's win sequence: the win recorded at once, the celebration, and the
// hand-over to the next level once the finished picture has swelled.

#include "level/LevelController.h"

#include "core/Log.h"
#include "engine/KeyValueStore.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "infra/EventDispatcher.h"
#include "level/BaseLevel.h"
#include "level/LevelMoments.h"
#include "infra/PlaySound.h"
#include "level/LineRenderComponent.h"
#include "progress/PlayerPrefsManager.h"
#include "progress/RateUs.h"
#include "progress/ThemeProgressManager.h"
#include "progress/WinPrompt.h"
#include "services/AdsManager.h"
#include "services/TelemetryManager.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace crease {

namespace {

constexpr float PICTURE_LIFT = 0.1f;
constexpr float SHADOW_LIFT = 0.06f;
constexpr float CENTRE_SECONDS = 0.5f;
constexpr float ENLARGE_SECONDS = 2.0f;
// The next level's picture is begun this long into the celebration and drawn a band a frame,
// done well before its template is read.
constexpr float PREPARE_PICTURE_SECONDS = 0.1f;
constexpr float PREPARE_NEXT_SECONDS = 0.7f;
constexpr float ENLARGE_FACTOR = 1.5f;
constexpr float FALL_SECONDS = 1.5f;
constexpr float FALL_Y = -8.0f;
constexpr float FALL_TURN_DEGREES = 170.0f;

// A copy of a configured material of its own, or a plain one when none is configured.
std::shared_ptr<Material> MaterialCopy(Engine& engine, const std::string& path)
{
    std::shared_ptr<Material> original = path.empty() ? nullptr : engine.resources().Load<Material>(path);
    return original ? original->Copy() : std::make_shared<Material>();
}

// The card the finished picture rises on: its margin round the picture, its corners' radius and
// the darker edge round it, in world units; it sits just behind the picture.
constexpr float CARD_MARGIN = 0.14f;
constexpr float CARD_RADIUS = 0.16f;
constexpr float CARD_EDGE = 0.035f;
constexpr float CARD_DEPTH = 0.004f;
constexpr int CARD_CORNER_STEPS = 8;
constexpr std::size_t CONFETTI_COLOURS = 5;

// A rounded rectangle about the origin in the picture quad's own units (a unit square scaled by
// `scale`), so that its margin and corners are round in the world.
std::shared_ptr<Mesh> CardMesh(glm::vec2 scale, float margin, float radius)
{
    const glm::vec2 half = glm::vec2(0.5f) + glm::vec2(margin) / scale;
    const glm::vec2 r = glm::vec2(radius) / scale;
    std::vector<glm::vec3> vertices{glm::vec3(0.0f)};
    std::vector<glm::vec2> uv{glm::vec2(0.5f)};
    const glm::vec2 corners[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int c = 0; c < 4; ++c) {
        const glm::vec2 centre = corners[c] * (half - r);
        for (int k = 0; k <= CARD_CORNER_STEPS; ++k) {
            const float a = (static_cast<float>(c) + static_cast<float>(k) / CARD_CORNER_STEPS) * 1.5707964f;
            const glm::vec2 p = centre + r * glm::vec2(std::cos(a), std::sin(a));
            vertices.emplace_back(p, 0.0f);
            uv.push_back(p / (2.0f * half) + 0.5f);
        }
    }
    std::vector<int> triangles;
    const int ring = static_cast<int>(vertices.size()) - 1;
    for (int i = 0; i < ring; ++i) {
        // Clockwise seen from the viewer, as the paper's own meshes.
        triangles.insert(triangles.end(), {0, 1 + (i + 1) % ring, 1 + i});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Card";
    mesh->SetData(std::move(vertices), std::move(triangles), std::move(uv));
    return mesh;
}

GameObject* AddCard(Engine& engine, Transform* picture, const std::string& name, const glm::vec4& colour, float margin,
                    float depth, bool shadow)
{
    GameObject* card = engine.CreateGameObject(name);
    card->transform()->SetParent(picture, false);
    const glm::vec3 scale = picture->localScale();
    card->transform()->SetLocalPosition({0.0f, 0.0f, depth / std::max(std::abs(scale.z), 1e-4f)});
    card->AddComponent<MeshFilter>()->mesh = CardMesh({std::abs(scale.x), std::abs(scale.y)}, margin, CARD_RADIUS + margin - CARD_MARGIN);
    MeshRenderer* renderer = card->AddComponent<MeshRenderer>();
    renderer->material = std::make_shared<Material>("Paper");
    renderer->material->SetInt("_UsingTexture", 0);
    renderer->material->SetColor("_Color", colour);
    renderer->castShadows = shadow;
    return card;
}

// The picture's own colours for the confetti: its most common clearly coloured tones, and the
// back-paper colour it was folded on. Greys and near-whites would read as dust on the table.
std::vector<glm::vec4> ConfettiColours(const Texture2D* picture, const glm::vec4& back)
{
    std::vector<glm::vec4> colours;
    if (picture != nullptr && !picture->empty()) {
        std::map<int, std::pair<int, glm::vec3>> buckets;
        const int step = std::max(1, std::max(picture->width(), picture->height()) / 48);
        for (int y = 0; y < picture->height(); y += step)
            for (int x = 0; x < picture->width(); x += step) {
                const glm::vec4 c = picture->GetPixel(x, y);
                const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
                if (c.a < 0.9f || hi - lo < 0.18f)
                    continue;
                const int key = static_cast<int>(c.r * 5.99f) * 36 + static_cast<int>(c.g * 5.99f) * 6 + static_cast<int>(c.b * 5.99f);
                auto& [count, sum] = buckets[key];
                ++count;
                sum += glm::vec3(c);
            }
        std::vector<std::pair<int, glm::vec3>> ranked;
        for (const auto& [key, entry] : buckets)
            ranked.emplace_back(entry.first, entry.second / static_cast<float>(entry.first));
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [count, colour] : ranked) {
            if (colours.size() == CONFETTI_COLOURS)
                break;
            colours.emplace_back(colour, 1.0f);
        }
    }
    if (std::max({back.r, back.g, back.b}) - std::min({back.r, back.g, back.b}) > 0.1f)
        colours.emplace_back(glm::vec3(back), 1.0f);
    return colours;
}

} // namespace

void LevelController::OnWin(const EventParam&)
{
    isLevelPlaying = true;
    // A replay's win is only celebrated: nothing the player keeps moves.
    const bool replay = IsReplaying();
    if (!replay) {
        // One transaction: a stop between these writes would advance the level without
        // counting the win, or count the win that reaches a theme and lose its panel.
        KeyValueStore::Transaction together;
        const int wins = PlayerPrefsManager::winCount() + 1;
        PlayerPrefsManager::currentLevel(PlayerPrefsManager::currentLevel() + 1);
        PlayerPrefsManager::winCount(wins);
        if (themeProgressManager)
            themeProgressManager->OweUnlock(wins, DataManager::Instance() ? DataManager::Instance()->rateUsShowValue : 9);
    } else if (replayObject) {
        // The bar would sit over the win's title, and the level on it is done with.
        replayObject->SetActive(false);
    }
    PlayConfiguredSound(SoundType::Win, "BaseLevel");
    BaseLevel* won = level.Get();
    DataManager* data = DataManager::Instance();
    MeshFolder2D* folder = won ? won->_meshFolder.Get() : nullptr;
    MeshFilter* picture = folder ? folder->mainImageMesh.Get() : nullptr;
    const glm::vec4 back = won && won->paperBackCreator ? won->paperBackCreator->color : glm::vec4(1.0f);
    const std::vector<glm::vec4> confetti = ConfettiColours(folder ? folder->mainImageTexture.get() : nullptr, back);
    for (const Handle<ParticleSystem>& p : particles) {
        ParticleSystem* system = p.Get();
        if (system == nullptr)
            continue;
        if (!system->gameObject()->activeInHierarchy())
            system->gameObject()->SetActive(true);
        if (!confetti.empty())
            system->startColors = confetti;
        system->Play();
    }

    TweenManager& tweens = FrameSystems::Of(*engine()).tweens;
    bool enlarging = false;
    if (picture != nullptr) {
        std::shared_ptr<Material> shadow = MaterialCopy(*engine(), data ? data->textureBlack : std::string());
        shadow->SetTexture("_MainTex", folder->mainImageTexture);

        Transform* source = picture->transform();
        GameObject* copy = Instantiate(picture->gameObject(), source->position(), source->rotation());
        copy->transform()->SetLocalScale(source->localScale());
        pictureCopy = copy;
        if (MeshRenderer* renderer = copy->GetComponent<MeshRenderer>()) {
            renderer->material = MaterialCopy(*engine(), data ? data->textureWithOutline : std::string());
            renderer->material->SetTexture("_MainTex", folder->mainImageTexture);
            renderer->castShadows = false;
        }
        // Its own card in the colour it was folded on, edged a shade darker; the edge throws
        // the shadow as it rises.
        AddCard(*engine(), copy->transform(), "Card", back, CARD_MARGIN, CARD_DEPTH, false);
        AddCard(*engine(), copy->transform(), "Card Edge", glm::vec4(glm::vec3(back) * 0.82f, 1.0f), CARD_MARGIN + CARD_EDGE,
                CARD_DEPTH * 2.0f, true);
        Transform* lifted = copy->transform();
        glm::vec3 p = lifted->position();
        p.z -= PICTURE_LIFT;
        lifted->SetPosition(p);
        tweens.Move(lifted, {0.0f, 0.0f, p.z}, CENTRE_SECONDS);
        const Handle<LevelController> self(this);
        tweens.Scale(lifted, lifted->localScale() * ENLARGE_FACTOR, ENLARGE_SECONDS)
            .SetEase(Ease::OutElastic)
            .OnComplete([self] {
                if (LevelController* controller = self.Get())
                    controller->OnWinShown();
            });
        enlarging = true;

        if (MeshRenderer* flat = picture->gameObject()->GetComponent<MeshRenderer>())
            flat->material = shadow;
        glm::vec3 q = source->position();
        q.z -= SHADOW_LIFT;
        source->SetPosition(q);
    }
    if (won != nullptr) {
        Transform* sheet = won->transform();
        tweens.MoveY(sheet, FALL_Y, FALL_SECONDS).SetEase(Ease::InCubic);
        tweens.RotateQuaternion(sheet, QuaternionFromEuler({0.0f, 0.0f, FALL_TURN_DEGREES}), FALL_SECONDS)
            .SetEase(Ease::InCubic);
    }
    isUnlockNewTheme = !replay && themeProgressManager ? themeProgressManager->OnWinChange() : false;
    if (won != nullptr && won->lineRenderComponent)
        won->lineRenderComponent->ReturnLineToPool();
    if (!replay) {
        if (AdsManager* ads = AdsManager::I())
            ads->ShowInterstitial();
    }
    // A shared level is no level of the rotation, whatever level the player is on.
    if (moments)
        moments->OnWinStarted(!IsPlayingSharedLevel() &&
                              LevelMoments::IsLastOfRotation(replay ? PlayedLevel() : PlayerPrefsManager::currentLevel() - 1,
                                                             data ? data->publicLevel : 0));
    if (!replay) {
        const int levelNumber = PlayerPrefsManager::currentLevel();
        TelemetryManager::LogEvent("win", {{"level", levelNumber}});
        TelemetryManager::LogEvent("ads_interstitial", {{"level", levelNumber}, {"why", "Next Level"}});
    }
    Log::Info(LogId::EndWin);
    {
        const Handle<LevelController> self(this);
        tweens.Float(this, 0.0f, 1.0f, PREPARE_PICTURE_SECONDS, [](float) {}).OnComplete([self] {
            if (LevelController* controller = self.Get())
                controller->PrepareNextLevel(true);
        });
        tweens.Float(this, 0.0f, 1.0f, PREPARE_NEXT_SECONDS, [](float) {}).OnComplete([self] {
            if (LevelController* controller = self.Get())
                controller->PrepareNextLevel(false);
        });
    }

    if (!enlarging) {
        // A level without a flat picture has nothing to enlarge; the sequence still has to end
        // after the same 2 s, or the game would stay locked on the won level.
        const Handle<LevelController> self(this);
        tweens.Float(this, 0.0f, 1.0f, ENLARGE_SECONDS, [](float) {}).OnComplete([self] {
            if (LevelController* controller = self.Get())
                controller->OnWinShown();
        });
    }
}

void LevelController::OnWinShown()
{
    if (IsReplaying()) {
        EndReplay(true);
        return;
    }
    const int rateUsShowValue = DataManager::Instance() ? DataManager::Instance()->rateUsShowValue : 9;
    const Handle<LevelController> self(this);
    auto next = [self] {
        if (LevelController* controller = self.Get())
            controller->NextLevel();
    };
    switch (ChooseWinPrompt(PlayerPrefsManager::winCount(), rateUsShowValue, isUnlockNewTheme)) {
    case WinPrompt::RateUs:
        if (ratePanel) {
            ratePanel->Show(next);
            return;
        }
        break;
    case WinPrompt::UnlockTheme:
        if (themeProgressManager) {
            themeProgressManager->ShowUnlockNewTheme(next);
            return;
        }
        break;
    case WinPrompt::NextLevel:
        break;
    }
    next();
}

void LevelController::PrepareNextLevel(bool pictureOnly)
{
    DataManager* data = DataManager::Instance();
    if (!data)
        return;
    const int index = TemplateIndex(PlayerPrefsManager::currentLevel(), data->publicLevel);
    if (pictureOnly)
        data->PreparePictureAt(index);
    else
        data->PrepareLevelAt(index);
}

void LevelController::NextLevel()
{
    if (level)
        Destroy(level->gameObject());
    level = nullptr;
    if (pictureCopy)
        Destroy(pictureCopy.Get());
    pictureCopy = nullptr;
    // The last of the confetti would drift over the new sheet.
    for (const Handle<ParticleSystem>& p : particles)
        if (ParticleSystem* system = p.Get()) {
            system->Stop();
            system->Clear();
        }
    if (moments)
        moments->OnNextLevel();
    GenerateCurrentLevel();
    isLevelPlaying = false;
}

} // namespace crease
