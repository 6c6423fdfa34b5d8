#pragma once

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "infra/Singleton.h"

#include <memory>
#include <string>

namespace crease {

// The one configuration asset of type T (T derives from SingletonAsset<T>), loaded from the
// current engine's resources folder under T's name on first use and kept with that engine. A type that has a
// static Register() (its asset type for the file reader) gets it called before the first load.
template <typename T>
class SingletonAsset {
public:
    static std::string FileName() { return ShortTypeName(typeid(T).name()); }
    static std::string ResourcePath() { return FileName(); }

    // The asset, or null (with the loader's error line) when it is missing or not a T.
    static T* Instance()
    {
        if (Engine::Current() == nullptr)
            return nullptr;
        if (!cachedInstance) {
            if constexpr (requires { T::Register(); }) {
                static const bool registered = (T::Register(), true);
                (void)registered;
            }
            cachedInstance = Engine::Current()->resources().template Load<T>(ResourcePath());
        }
        return cachedInstance.get();
    }

    // Set by tests to give the game an asset made in code; null makes the next Instance() load.
    static inline WorldStatic<std::shared_ptr<T>> cachedInstance;
};

} // namespace crease
