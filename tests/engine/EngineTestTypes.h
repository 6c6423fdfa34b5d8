/*
 * Provides small components and assets for engine tests, each data type listing its own fields
 * through a static DescribeFields, and registers them by name in one call. Marker writes its
 * lifecycle hooks to a journal shared by the whole program, so a test can compare the order of
 * hooks as text. Call RegisterTestTypes before anything looks these types up by name.
 */
#pragma once

#include "engine/Engine.h"
#include "engine/TypeRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace crease::test {

inline std::string FixturesRoot() { return std::string(CREASE_SOURCE_DIR) + "/tests/engine/fixtures"; }

// Hooks of every Marker, as "tag:Hook"; tests clear it.
inline std::vector<std::string>& MarkerJournal()
{
    // A static inside an inline function is one object for the whole program, so lines left by one
    // test are still there in the next unless cleared.
    static std::vector<std::string> lines;
    return lines;
}

class Marker : public Component {
public:
    std::string tag;
    Handle<Marker> partner;
    Handle<Transform> spot;

    static void DescribeFields(FieldList& f)
    {
        f.Add("tag", &Marker::tag);
        f.Add("partner", &Marker::partner).Optional();
        f.Add("spot", &Marker::spot).Optional();
    }

protected:
    // The tag is read when the hook runs: tag "a" gives "a:Awake", and a later change of tag
    // leaves earlier lines as they were.
    void Note(const char* hook) { MarkerJournal().push_back(tag + ":" + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// The values are spelled out, so the numbers do not depend on the order of the names.
enum class Kind : int { None = 0, One = 1, Two = 2 };

// Describes its own fields because it serves as a list element in Holder and Dressed, which nests
// one description inside another.
struct Colourway {
    std::string name;
    glm::vec4 colour{0.0f};
    std::vector<int> lines;
    static void DescribeFields(FieldList& f)
    {
        f.Add("name", &Colourway::name);
        f.Add("colour", &Colourway::colour);
        f.Add("lines", &Colourway::lines);
    }
};

// An asset that refers to a component, while components hold it through a shared_ptr, so several
// of them can share one config.
struct TestConfig {
    int level = 0;
    Handle<Marker> lineTemplate;
    static void DescribeFields(FieldList& f)
    {
        f.Add("level", &TestConfig::level);
        f.Add("lineTemplate", &TestConfig::lineTemplate);
    }
};

struct OtherConfig {
    int value = 0;
    static void DescribeFields(FieldList& f) { f.Add("value", &OtherConfig::value); }
};

// One field of every kind the format knows.
class Holder : public Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    // glm's usual constructor takes w first, which makes this the identity rotation.
    glm::quat turn{1, 0, 0, 0};
    glm::vec4 colour{0.0f};
    Kind kind = Kind::None;
    std::vector<Colourway> ways;
    std::map<int, std::string> names;
    Handle<GameObject> target;
    Handle<Holder> peer;
    Handle<Transform> place;
    std::vector<Handle<Holder>> peers;
    std::shared_ptr<TestConfig> config;

    // No field is optional here, unlike in Dressed, where all of them are. A new member must be
    // added to this list as well, or the description will not cover it.
    static void DescribeFields(FieldList& f)
    {
        f.Add("count", &Holder::count);
        f.Add("speed", &Holder::speed);
        f.Add("flag", &Holder::flag);
        f.Add("label", &Holder::label);
        f.Add("v2", &Holder::v2);
        f.Add("v3", &Holder::v3);
        f.Add("turn", &Holder::turn);
        f.Add("colour", &Holder::colour);
        f.Add("kind", &Holder::kind);
        f.Add("ways", &Holder::ways);
        f.Add("names", &Holder::names);
        f.Add("target", &Holder::target);
        f.Add("peer", &Holder::peer);
        f.Add("place", &Holder::place);
        f.Add("peers", &Holder::peers);
        f.Add("config", &Holder::config);
    }
};

// A small component with an asset, a rotation and a list of structs.
class Dressed : public Component {
public:
    std::shared_ptr<TestConfig> config;
    glm::quat turn{1, 0, 0, 0};
    std::vector<Colourway> ways;
    static void DescribeFields(FieldList& f)
    {
        f.Add("config", &Dressed::config).Optional();
        f.Add("turn", &Dressed::turn).Optional();
        f.Add("ways", &Dressed::ways).Optional();
    }
};

// A component type nobody registers.
class Unregistered : public Component {};

// Adding Unregistered here would take away the one type that stands for the unknown case.
inline void RegisterTestTypes()
{
    TypeRegistry::RegisterComponent<Marker>("Marker");
    TypeRegistry::RegisterComponent<Holder>("Holder");
    TypeRegistry::RegisterComponent<Dressed>("Dressed");
    TypeRegistry::RegisterAsset<TestConfig>("TestConfig");
    TypeRegistry::RegisterAsset<OtherConfig>("OtherConfig");
}

} // namespace crease::test
