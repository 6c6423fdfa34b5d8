#pragma once

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

#include <string>

namespace crease {

// "crease::MenuManager" -> "MenuManager": the name a type goes by in log lines.
std::string ShortTypeName(const char* mangledName);

// The one scene component of type T in use (T derives from Singleton<T>). A second one destroys
// its own object when it comes alive; the first stays.
template <typename T>
class Singleton : public Component {
public:
    // The instance in use: the last one found alive, else the first active T in the loaded scenes.
    static T* I()
    {
        if (!_instance) {
            Engine* engine = Engine::Current();
            _instance = engine ? engine->FindObjectOfType<T>() : nullptr;
        }
        return _instance.Get();
    }

protected:
    Singleton() = default;

    void Awake() override
    {
        T* self = static_cast<T*>(this);
        if (_instance && _instance.Get() != self) {
            // Disabled as well, so the duplicate does not start in the frame before it goes.
            SetEnabled(false);
            crease::Destroy(gameObject());
            Log::Error("2 instances of " + ShortTypeName(typeid(T).name()) + " destroy 1");
            return;
        }
        _instance = self;
        OnSingletonAwake();
    }

    // The creation hook for derived classes; runs only on the instance that is kept.
    virtual void OnSingletonAwake() {}

private:
    static inline Handle<T> _instance;
};

} // namespace crease
