#pragma once

#include <cstdint>

namespace crease {

// The stand-ins' failures must repeat exactly from a seed on every platform, which the standard
// distributions do not promise; splitmix64 does.
class LocalRandom {
public:
    explicit LocalRandom(uint64_t seed) : state(seed) {}

    // Uniform in [0, 1).
    double Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    }
    // True with probability `rate` (0 never, 1 always).
    bool Chance(double rate) { return rate > 0.0 && Next() < rate; }

private:
    uint64_t state;
};

} // namespace crease
