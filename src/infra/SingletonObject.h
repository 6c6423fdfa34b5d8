#pragma once

#include "engine/WorldSlots.h"

#include <memory>
#include <mutex>

namespace crease {

// The one lazily made instance of a plain class T (T derives from SingletonObject<T> and has a
// constructor without arguments) in the current engine. It lives as long as that engine.
template <typename T>
class SingletonObject {
public:
    // Creation is serialised so that two threads asking at once get the same instance and
    // OnCreated runs once. The instance is stored before OnCreated runs, and the lock is
    // recursive, so OnCreated may itself reach Instance. A constructor that throws leaves no
    // instance; the next call tries again.
    static T& Instance()
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        std::unique_ptr<T>& _instance = CurrentWorld().template Get<std::unique_ptr<T>>(&slotKey);
        if (!_instance) {
            _instance = std::make_unique<T>();
            static_cast<SingletonObject&>(*_instance).OnCreated();
        }
        return *_instance;
    }

    SingletonObject(const SingletonObject&) = delete;
    SingletonObject& operator=(const SingletonObject&) = delete;
    virtual ~SingletonObject() = default;

protected:
    SingletonObject() = default;

    // Runs once, right after the instance has been constructed.
    virtual void OnCreated() {}

private:
    static inline const char slotKey = 0;
    static inline std::recursive_mutex _lock;
};

} // namespace crease
