#pragma once

#include <memory>

namespace crease {

// Lets others notice that an object is gone without keeping it alive: the event bus, tweens and
// timed sequences hold its token and skip the object once the token has expired. The engine ends
// a component's lifetime when it is destroyed, which may come before its memory is freed.
class LifetimeTracked {
public:
    std::weak_ptr<const void> LifetimeToken() const { return token; }
    bool IsAlive() const { return token != nullptr; }

protected:
    LifetimeTracked() = default;
    // A copy is another object with a lifetime of its own.
    LifetimeTracked(const LifetimeTracked&) : token(std::make_shared<const char>(0)) {}
    LifetimeTracked& operator=(const LifetimeTracked&) { return *this; }
    ~LifetimeTracked() = default;

    void EndLifetime() { token.reset(); }

private:
    std::shared_ptr<const char> token = std::make_shared<const char>(0);
};

} // namespace crease
