#pragma once

#include "core/Log.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

#include <string>

namespace crease {

// "crease::MenuManager" -> "MenuManager": the name a type goes by in log lines.
std::string ShortTypeName(const char* mangledName);

// The one scene component of type T in use in an engine (T derives from Singleton<T>). A second
// one destroys its own object when it comes alive; the first stays. Each engine has its own.
template <typename T>
class Singleton : public Component {
public:
    // The instance in use: the last one found alive, else the first active T in the loaded scenes.
    // Null without a current engine.
    static T* I()
    {
        Engine* engine = Engine::Current();
        if (engine == nullptr)
            return nullptr;
        Handle<T>& instance = InstanceIn(*engine);
        if (!instance)
            instance = engine->FindObjectOfType<T>();
        return instance.Get();
    }

protected:
    Singleton() = default;

    void Awake() override
    {
        T* self = static_cast<T*>(this);
        Handle<T>& _instance = InstanceIn(*engine());
        if (_instance && _instance.Get() != self) {
            // Disabled as well, so the duplicate does not start in the frame before it goes.
            SetEnabled(false);
            crease::Destroy(gameObject());
            Log::Error(LogId::SecondInstance, ShortTypeName(typeid(T).name()));
            return;
        }
        _instance = self;
        OnSingletonAwake();
    }

    // The creation hook for derived classes; runs only on the instance that is kept.
    virtual void OnSingletonAwake() {}

private:
    static Handle<T>& InstanceIn(Engine& engine) { return engine.world().template Get<Handle<T>>(&slotKey); }
    static inline const char slotKey = 0;
};

} // namespace crease
