#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace crease {

class Engine;
class GameObject;

// Reads the object-tree format (docs/formats.md) into new objects that belong to no scene yet.
// Any fault (unreadable file, malformed JSON, unknown component type, missing, unknown or
// mistyped field, dangling reference) writes one error line naming the file and the field and
// leaves nothing behind.
class SceneReader {
public:
    explicit SceneReader(Engine& engine) : engine(engine) {}
    // `file` is relative to the resources root ("scenes/GameplayScene.json").
    // The error goes to `error` when given, else to the log.
    bool ReadFile(const std::string& file, std::vector<GameObject*>& roots, std::string* error = nullptr);
    // `file` only names the source in error lines.
    bool Read(const nlohmann::json& document, const std::string& file, std::vector<GameObject*>& roots,
              std::string* error = nullptr);

private:
    Engine& engine;
};

// Writes object trees in the same format. References to objects outside the written trees are
// written as references to their template when they belong to one; any other is an error.
class SceneWriter {
public:
    explicit SceneWriter(Engine& engine) : engine(engine) {}
    // False with one error line when a field cannot be written.
    bool Write(const std::vector<GameObject*>& roots, nlohmann::json& document, const std::string& fileForErrors = "");
    bool WriteFile(const std::vector<GameObject*>& roots, const std::string& absolutePath);


private:
    Engine& engine;
};

} // namespace crease
