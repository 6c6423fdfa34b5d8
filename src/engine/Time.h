#pragma once

#include <cstdint>

namespace crease {

// The clocks of one running game. The frame loop calls Advance once at the start of every frame
// with the real time that passed; headless runs pass FIXED_STEP every frame, so a run is
// repeatable to the last bit. Scaled time follows timeScale (0 pauses it); unscaled and real time
// do not. Seconds are kept in double so that long runs do not drift.
class Time {
public:
    static constexpr double FIXED_STEP = 1.0 / 60.0;

    void Advance(double realDelta);

    // Seconds of the current frame, scaled and unscaled.
    float deltaTime() const { return static_cast<float>(scaledDelta); }
    float unscaledDeltaTime() const { return static_cast<float>(realDelta); }
    double deltaTimeExact() const { return scaledDelta; }
    double unscaledDeltaTimeExact() const { return realDelta; }

    // Scaled seconds since start-up.
    double time() const { return scaledTime; }
    // Real seconds since start-up (in a headless run: the fixed steps taken so far).
    double realtimeSinceStartup() const { return realTime; }
    // Frames begun so far; 0 before the first Advance.
    std::int64_t frameCount() const { return frames; }

    float timeScale() const { return scale; }
    // A negative scale is refused: time does not run backwards.
    void SetTimeScale(float value) { scale = value < 0.0f ? 0.0f : value; }

    int targetFrameRate() const { return frameRate; }
    void SetTargetFrameRate(int value) { frameRate = value; }

private:
    double scaledDelta = 0.0;
    double realDelta = 0.0;
    double scaledTime = 0.0;
    double realTime = 0.0;
    std::int64_t frames = 0;
    float scale = 1.0f;
    int frameRate = 60;
};

} // namespace crease
