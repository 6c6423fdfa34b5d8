#include "engine/Resources.h"

#include "engine/Engine.h"

namespace crease {

struct Resources::TemplateEntry {
    Ref<GameObject> root;
};

Resources::Resources(Engine& e) : engine(e) {}
Resources::~Resources() = default;
void Resources::Clear()
{
    cache.clear();
    templates.clear();
}

} // namespace crease
