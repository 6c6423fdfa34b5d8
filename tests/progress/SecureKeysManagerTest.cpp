#include "progress/SecureKeysManager.h"
#include "progress/PrefsAdapter.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

namespace crease {
namespace {

TEST(SecureKeysManager, HandsItsKeysToTheAdapterAndRemovesItself)
{
    Engine engine;
    GameObject* launch = engine.CreateGameObject("Launch");
    launch->SetActive(false); // so the keys are in place before it wakes, as a scene file puts them
    auto* manager = launch->AddComponent<SecureKeysManager>();
    manager->keys = {"current_level", "win_count"};
    PrefsAdapter::SetKeys({});

    launch->SetActive(true);
    EXPECT_EQ(PrefsAdapter::Keys(), (std::vector<std::string>{"current_level", "win_count"}));
    engine.Update(1.0f / 60);
    EXPECT_EQ(launch->GetComponent<SecureKeysManager>(), nullptr);
    EXPECT_FALSE(launch->IsDestroyed()) << "only the component goes, not the launch object";
    PrefsAdapter::SetKeys({});
}

} // namespace
} // namespace crease
