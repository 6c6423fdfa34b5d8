#pragma once

#include "editor/DraftBuild.h"
#include "editor/LevelDraft.h"
#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>
#include <vector>

namespace crease {

class Camera;
class GameObject;
class Image;
class PlaySound;
class Text;
class Transform;
struct PointerEventData;

namespace editor {

// The level editor scene: the sheet drawn on a grid in the paper plane, its fold lines, what
// each line waits for and what it wins after, the picture; under them what the compiler and the
// solver make of it, remade after every change, with every problem marked where it lies. Play
// hands the level to the gameplay scene as a shared level; Share gives its level code; Save
// keeps it on the album's made-here page.
class EditorPanel : public Component {
public:
    Handle<Camera> camera;
    Handle<Transform> canvas;
    // The game's button click, when the scene has a sound player.
    Handle<PlaySound> clickSound;

    // The board's place and scale in the world: the grid's own units are the level's.
    static constexpr float BOARD_Y = 0.95f;
    static constexpr float BOARD_SCALE = 0.9f;
    // Canvas reference units per world unit at the paper (the camera 10 units off, 60 degrees).
    static constexpr float UNITS_PER_WORLD = 166.277f;

    static constexpr const char* SCENE = "EditorScene";
    static constexpr const char* GAME_SCENE = "GameplayScene";

    static void DescribeFields(FieldList& f);
    // "EditorPanel", with the operations "Back", "Undo", "Close" and "Clear".
    static void Register();

    // The level being made lives as long as the program, so it is there again after Play.
    static LevelDraft& Draft();
    // Where a code goes when shared (the page's address on the web, the terminal on the
    // desktop), giving back the line that tells the player where it went. Without one the
    // code goes to the log.
    using ShareSink = std::function<std::string(const std::string& code)>;
    static void SetShareSink(ShareSink sink);

    void Click();
    void OnPointerDown(const PointerEventData& data);
    // A tap at a point of the paper plane, in the level's units.
    void TapBoard(glm::vec2 levelPoint);
    void Undo();
    void Close();
    void Clear();
    void SelectLine(int line);
    void ToggleShow(int other);
    void ToggleWin(int other);
    void FlipLine();
    void RemoveLine();
    void NextPicture(int step);
    void Back();
    // False (with the reason shown) when the level cannot be played yet.
    bool Play();
    bool Share();
    bool Save();

    const DraftResult& Result() const { return result; }
    // The code of the level as it stands, "" before it builds.
    std::string Code() const;
    // What the verdict card shows: the status, and the counts, the first problem or the answer
    // to the last button pressed.
    std::string StatusText() const;
    std::string DetailText() const;
    std::string ProblemText() const;
    // Where the first problem's message is shown: "line", "corner", "outline", "picture",
    // "lists" or "" (the status card).
    std::string ProblemPlace() const;
    // Rebuilds at once instead of on the next frame.
    void BuildNow();

protected:
    void Start() override;
    void Update() override;

private:
    void BuildInterface();
    void Changed();
    void Refresh();
    void DrawBoard();
    void FillLists();
    void ShowMessage(const std::string& text);
    glm::vec2 CanvasPoint(glm::dvec2 levelPoint) const;
    int PictureIndex() const;

    DraftResult result;
    bool dirty = true;
    int waitFrames = 0;
    std::string message;
    GameObject* board = nullptr;
    GameObject* boardDynamic = nullptr;
    GameObject* labels = nullptr;
    GameObject* listsPanel = nullptr;
    GameObject* callout = nullptr;
    Text* calloutText = nullptr;
    Text* hintText = nullptr;
    Text* statusText = nullptr;
    Text* detailText = nullptr;
    Text* pictureText = nullptr;
    Image* pictureImage = nullptr;
    Image* previewImage = nullptr;
    Image* statusBar = nullptr;
    GameObject* closeButton = nullptr;
    std::vector<Image*> actions;
    std::string thumbnailOf;
};

// Makes the editor's types known to scene files.
void RegisterEditorTypes();

} // namespace editor
} // namespace crease
