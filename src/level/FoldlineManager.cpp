/*
 * Keeps idle line renderers in a queue, stocked with five when the manager is enabled. GetElement
 * takes from the front and falls back to NewCopy when no live renderer is left; ReturnToPool
 * deactivates a renderer and appends it at the back.
 */
#include "level/FoldlineManager.h"

namespace crease {

void FoldlineManager::OnEnable()
{
    if (!instance)
        instance = this;
    queue.clear();
    Init(5);
}

LineRenderer* FoldlineManager::NewCopy()
{
    DataManager* config = DataManager::Instance();
    if (config == nullptr)
        return nullptr;
    GameObject* original = engine()->resources().LoadTemplate(config->lineRenderTemplate);
    if (original == nullptr)
        return nullptr;
    GameObject* copy = Instantiate(original, transform(), true);
    LineRenderer* line = copy ? copy->GetComponent<LineRenderer>() : nullptr;
    // The useless copy is destroyed here, as it would otherwise stay under the manager with
    // nothing holding it. It is not counted in `made`.
    if (copy != nullptr && line == nullptr) {
        Log::Error("FoldlineManager: the line template \"" + config->lineRenderTemplate + "\" has no LineRenderer");
        DestroyImmediate(copy);
        return nullptr;
    }
    if (line != nullptr)
        ++made;
    return line;
}

void FoldlineManager::Init(int count)
{
    for (int i = 0; i < count; ++i) {
        LineRenderer* line = NewCopy();
        // Stops at the first copy that cannot be made, leaving the queue shorter than asked.
        if (line == nullptr)
            return;
        line->gameObject()->SetActive(false);
        queue.emplace_back(line);
    }
}

LineRenderer* FoldlineManager::GetElement()
{
    LineRenderer* line = nullptr;
    // An idle renderer destroyed behind the pool's back is passed over rather than handed out.
    while (line == nullptr && !queue.empty()) {
        line = queue.front().Get();
        queue.pop_front();
    }
    if (line == nullptr)
        line = NewCopy();
    // Still null when the queue is empty and no copy could be made, so callers must check the
    // result.
    if (line != nullptr)
        line->gameObject()->SetActive(true);
    return line;
}

void FoldlineManager::ReturnToPool(LineRenderer* line)
{
    if (line == nullptr || line->IsDestroyed())
        return;
    line->gameObject()->SetActive(false);
    line->transform()->SetParent(transform(), true);
    queue.emplace_back(line);
}

} // namespace crease
