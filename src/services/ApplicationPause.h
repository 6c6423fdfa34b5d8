#pragma once

namespace crease {

// Components that want to hear when the application goes to the background and comes back.
class PauseListener {
public:
    virtual ~PauseListener() = default;
    virtual void OnApplicationPause(bool paused) = 0;
};

// The engine has no pause and resume of its own yet: the platform reports them here (a window
// minimised and restored, a browser tab hidden and shown) and every live component of the current
// engine that is a PauseListener hears it.
class ApplicationPause {
public:
    static void Notify(bool paused);
};

} // namespace crease
