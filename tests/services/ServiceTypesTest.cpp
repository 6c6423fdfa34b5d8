/*
 * Registers the service types, then builds a scene from JSON text and checks that the reader
 * creates the components it names, sets the fields it gives and leaves others at their defaults.
 */
#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/SceneFile.h"
#include "services/ServiceTypes.h"
#include "services/TelemetryManager.h"
#include "services/UserData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace crease {
namespace {

// The launch scene names the service components; each must be known to the reader by that name.
TEST(ServiceTypes, SceneFilesCanHoldTheServiceComponents)
{
    // Has to come before the read, which finds component types by their registered names.
    RegisterServiceTypes();
    Engine engine;
    LogCapture log;
    const auto document = nlohmann::json::parse(R"({"objects": [{"id": 1, "name": "Services", "components": [
        {"type": "AdsManager", "id": 2}, {"type": "TelemetryManager", "id": 3}, {"type": "AppOpenAdLauncher", "id": 4},
        {"type": "ServicePump", "id": 5}, {"type": "UserData", "id": 6, "coin": 120, "removedAds": true}]}]})");
    std::vector<GameObject*> roots;
    ASSERT_TRUE(SceneReader(engine).Read(document, "scenes/Services.json", roots)) << log.Texts().front();
    ASSERT_EQ(roots.size(), 1u);
    UserData* data = roots[0]->GetComponent<UserData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->coin, 120);
    EXPECT_TRUE(data->removedAds);
    // The scene gives no level, so the field keeps its initial 0.
    EXPECT_EQ(data->level, 0);
    EXPECT_NE(roots[0]->GetComponent<TelemetryManager>(), nullptr);
    EXPECT_EQ(roots[0]->componentCount(), 6u) << "the transform and the five";
}

} // namespace
} // namespace crease
