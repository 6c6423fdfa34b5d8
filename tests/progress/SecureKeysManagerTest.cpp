#include "progress/SecureKeysManager.h"
#include "progress/PrefsAdapter.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace crease {
namespace {

// The launch scene authors the component with its key list; loading the scene hands the list to
// the adapter and the component then leaves its object.
TEST(SecureKeysManager, HandsItsAuthoredKeysToTheAdapterAndRemovesItself)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "crease-keys-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "Launch.json") << R"({"objects": [{"id": 1, "name": "Launch", "components": [
        {"type": "SecureKeysManager", "id": 2, "keys": ["current_level", "win_count"]}]}]})";

    SecureKeysManager::Register();
    PrefsAdapter::SetKeys({});
    Engine engine;
    engine.resources().SetRoot(root);
    ASSERT_TRUE(engine.LoadScene("Launch"));
    EXPECT_EQ(PrefsAdapter::Keys(), (std::vector<std::string>{"current_level", "win_count"}));

    engine.Update(1.0f / 60);
    GameObject* launch = engine.Find("Launch");
    ASSERT_NE(launch, nullptr) << "only the component goes, not its object";
    EXPECT_EQ(launch->GetComponent<SecureKeysManager>(), nullptr);
    PrefsAdapter::SetKeys({});
    fs::remove_all(root);
}

} // namespace
} // namespace crease
