#pragma once

#include <memory>

namespace crease {

// One-shot vibration pulses. The process has one haptics device: the web build's calls the
// browser's vibration; elsewhere a log line stands for each pulse.
class Haptics {
public:
    virtual ~Haptics() = default;

    // Finds the device's vibrator; only the first call does anything.
    virtual void Init() = 0;
    // A pulse of the device's default strength.
    virtual void Vibrate(int milliseconds) = 0;

    // Never null: the log-line haptics until the platform installs another.
    static Haptics& Current();
    // Installs haptics and returns the one it replaces; null puts back fresh log-line haptics.
    static std::shared_ptr<Haptics> SetCurrent(std::shared_ptr<Haptics> haptics);
};

// Writes "Haptics: 50 ms pulse" for each pulse, so runs without a vibrator show what a phone
// would have felt.
class LogHaptics : public Haptics {
public:
    void Init() override;
    void Vibrate(int milliseconds) override;
    bool initialised() const { return ready; }

private:
    bool ready = false;
};

} // namespace crease
