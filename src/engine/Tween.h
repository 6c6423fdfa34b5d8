#pragma once

#include "core/SlotPool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/Ease.h"

namespace crease {

class LifetimeTracked;
class Material;
class Time;
class Transform;
class TweenManager;

// A handle to a running tween: a slot index plus the slot's generation, so a handle to a tween
// that has finished or been killed reads as not running, and never reaches another tween that
// reuses the slot. Setting options on a stale handle does nothing.
class Tween {
public:
    Tween() = default;

    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease);
    // Runs once, right after the tween has put its target on the end value; never when the tween
    // was killed or its target destroyed first.
    Tween& OnComplete(std::function<void()> completion);
    // Follow real time instead of scaled time (a paused game still animates).
    Tween& SetUpdateUnscaled(bool unscaled = true);
    Tween& SetDelay(float seconds);

    // Stops the tween where it is. With complete true it first jumps to the end value and runs
    // the completion, as if it had finished.
    void Kill(bool complete = false);

    // 0 → 1 over the tween's duration; -1 for a handle that is no longer running.
    float Elapsed() const;

    std::uint32_t slotIndex() const { return index; }
    std::uint32_t slotGeneration() const { return generation; }

private:
    friend class TweenManager;
    Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager(manager), index(index), generation(generation)
    {
    }
    TweenManager* manager = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
};

// Runs every tween of one engine against its clocks; the engine ticks it once per frame after
// the components' updates. A tween makes its first step in the first frame that begins after it
// was started (a tween started in an Update, a tap or another tween's completion alike), so a
// 0.3 s tween ends 0.3 s after it was started, 18 frames later at 60 frames a second. It reads
// its start value on that first step, so values set right after starting it still count as the
// start. A tween whose target has been destroyed is dropped silently at its next tick: its
// completion never runs.
class TweenManager {
public:
    explicit TweenManager(const Time& clock) : clock(clock) {}
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The general form. `apply` receives the eased fraction (0 at the start, 1 at the end,
    // beyond on overshooting curves); `begin` runs once on the first tick to capture the start.
    // `target` is the lifetime the tween depends on (null: it depends on nothing).
    Tween Start(const LifetimeTracked* target, float duration, std::function<void()> begin,
                std::function<void(float eased)> apply);

    // Advance every tween by the clock's present frame.
    void Tick();

    // Kills every tween that depends on `target`; returns how many.
    int KillTweensOf(const LifetimeTracked* target, bool complete = false);
    void KillAll();
    std::size_t ActiveCount() const { return entries.LiveCount(); }

    // Transform tweens. Move / MoveY / LocalMoveY work in world or local position; Rotate turns
    // each Euler angle on its own from the present angles, each the short way round (a turn of
    // exactly −180 goes the negative way, +180 the positive way). RotateQuaternion interpolates
    // spherically, the shorter way. Rotations and moves go to the local or world values as named.
    Tween Move(Transform* transform, const glm::vec3& worldPosition, float duration);
    Tween MoveY(Transform* transform, float worldY, float duration);
    Tween LocalMove(Transform* transform, const glm::vec3& localPosition, float duration);
    Tween LocalMoveY(Transform* transform, float localY, float duration);
    Tween Rotate(Transform* transform, const glm::vec3& worldEulerDegrees, float duration);
    Tween LocalRotate(Transform* transform, const glm::vec3& localEulerDegrees, float duration);
    Tween RotateQuaternion(Transform* transform, const glm::quat& worldRotation, float duration);
    Tween LocalRotateQuaternion(Transform* transform, const glm::quat& localRotation, float duration);
    Tween Scale(Transform* transform, const glm::vec3& localScale, float duration);

    // A float from its present value (read by `get` on the first tick) to `to`. A fade is this
    // with an alpha as the value: a colour's or a fading group's.
    Tween Float(const LifetimeTracked* target, std::function<float()> get, std::function<void(float)> set, float to,
                float duration);
    Tween Fade(const LifetimeTracked* target, std::function<float()> getAlpha, std::function<void(float)> setAlpha,
               float alpha, float duration)
    {
        return Float(target, std::move(getAlpha), std::move(setAlpha), alpha, duration);
    }
    // The alpha of a material's "_Color", living as long as `owner` (its renderer).
    Tween Fade(const LifetimeTracked* owner, std::shared_ptr<Material> material, float alpha, float duration);
    // A float between two given values, for a setter with nothing to read back.
    Tween Float(const LifetimeTracked* target, float from, float to, float duration, std::function<void(float)> set);

private:
    friend class Tween;

    struct Entry {
        bool begun = false;
        bool unscaled = false;
        bool dependsOnTarget = false;
        Ease ease = Ease::OutQuad;
        float duration = 0.0f;
        float delay = 0.0f;
        double elapsed = 0.0;
        std::int64_t startedInFrame = 0;
        std::weak_ptr<const void> target;
        const LifetimeTracked* targetAddress = nullptr;
        std::function<void()> begin;
        std::function<void(float)> apply;
        std::function<void()> completion;
    };

    Entry* Find(std::uint32_t index, std::uint32_t generation);
    const Entry* Find(std::uint32_t index, std::uint32_t generation) const;
    void Release(std::uint32_t index);
    bool TargetGone(const Entry& entry) const;
    void Finish(std::uint32_t index, bool runCompletion);

    const Time& clock;
    SlotPool<Entry> entries;
    // Live tweens (slot, generation) in the order they were started, so the completions of one
    // frame run in that order. Stale pairs are skipped and swept after each tick.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
    int ticking = 0;
};

} // namespace crease
