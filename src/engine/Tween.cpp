/*
 * Steps timed value changes forward once per Tick and hands out small handles for adjusting or
 * stopping them. Start stores a tween as callbacks: begin captures the start value where one has
 * to be read, and apply writes the value for an eased fraction. Tick uses up the delay, runs begin
 * once, advances the time, calls apply and lastly Finish, which frees the slot before the
 * completion runs. Callbacks may start or kill tweens, so entries are looked up again by index and
 * generation after they return.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "core/Lifetime.h"
#include "engine/Material.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace crease {

namespace {
// Frame steps of 1/60 s add up to a little less or more than a round duration; a tween that is
// within this of its end has finished, so a 0.3 s tween takes exactly 18 frames.
constexpr double END_TOLERANCE = 1e-6;
} // namespace

// ---- Tween handle ----

bool Tween::IsActive() const
{
    // A default handle has no manager and reads as inactive. A tween still waiting out its delay
    // counts as active. The manager is held by plain pointer, so a handle must not be used after
    // its manager is gone.
    return manager != nullptr && manager->Find(index, generation) != nullptr;
}

Tween& Tween::SetEase(Ease ease)
{
    if (auto* entry = manager ? manager->Find(index, generation) : nullptr) entry->ease = ease;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> completion)
{
    if (auto* entry = manager ? manager->Find(index, generation) : nullptr) entry->completion = std::move(completion);
    return *this;
}

Tween& Tween::SetUpdateUnscaled(bool unscaled)
{
    // Tick reads this flag on each step, so it can change mid-run, and it governs the countdown of
    // the delay as well as the tween itself.
    if (auto* entry = manager ? manager->Find(index, generation) : nullptr) entry->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    // A negative delay counts as none. Set on a tween already under way, it holds the tween where
    // it is for that long, with the elapsed time kept.
    if (auto* entry = manager ? manager->Find(index, generation) : nullptr) entry->delay = std::max(seconds, 0.0f);
    return *this;
}

void Tween::Kill(bool complete)
{
    auto* entry = manager ? manager->Find(index, generation) : nullptr;
    if (entry == nullptr) return;
    // With the target destroyed even a completing kill only frees the slot, because the callbacks
    // may hold a plain pointer to that target.
    if (!complete || manager->TargetGone(*entry)) {
        manager->Release(index);
        return;
    }
    // A tween completed before its first step still has to capture its start. Rotate, for
    // instance, works out its turn in begin; without it apply(1) would set all angles to zero.
    if (!entry->begun) {
        entry->begun = true;
        if (entry->begin) entry->begin();
    }
    // The begin step may have started tweens and moved the table.
    entry = manager->Find(index, generation);
    if (entry == nullptr) return;
    // The end fraction is passed straight in, without the easing curve. The lookup after it covers
    // a setter that killed this tween, in which case no completion runs.
    if (entry->apply) entry->apply(1.0f);
    if (manager->Find(index, generation) != nullptr) manager->Finish(index, true);
}

float Tween::Elapsed() const
{
    const auto* entry = manager ? manager->Find(index, generation) : nullptr;
    if (entry == nullptr) return -1.0f;
    if (entry->duration <= 0.0f) return 0.0f;
    // This is the share of time used, before easing: 0.15 s into a 0.3 s tween gives 0.5. The
    // delay is not part of it.
    return static_cast<float>(std::min(1.0, entry->elapsed / entry->duration));
}

// ---- TweenManager ----

TweenManager::Entry* TweenManager::Find(std::uint32_t index, std::uint32_t generation)
{
    return entries.Find(index, generation);
}

const TweenManager::Entry* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const
{
    return entries.Find(index, generation);
}

Tween TweenManager::Start(const LifetimeTracked* target, float duration, std::function<void()> begin,
                          std::function<void(float)> apply)
{
    // Acquire may move the table, so no entry pointer from before this call may be used after it.
    // Start leaves begun, elapsed, delay and ease alone and relies on the slot arriving with their
    // defaults.
    const auto [index, generation] = entries.Acquire();
    Entry& entry = entries[index];
    entry.duration = std::max(duration, 0.0f);
    entry.startedInFrame = clock.frameCount();
    // An empty weak pointer also reads as expired, so this flag is what tells a tween without a
    // target from one whose target has died.
    entry.dependsOnTarget = target != nullptr;
    if (target != nullptr) {
        entry.target = target->LifetimeToken();
        entry.targetAddress = target;
    }
    entry.begin = std::move(begin);
    entry.apply = std::move(apply);
    order.emplace_back(index, generation);
    return Tween(this, index, generation);
}

bool TweenManager::TargetGone(const Entry& entry) const
{
    return entry.dependsOnTarget && entry.target.expired();
}

void TweenManager::Release(std::uint32_t index)
{
    // The callbacks go with it (they may hold the last reference to something the game owns),
    // destroyed once the table no longer holds them.
    entries.Release(index);
}

void TweenManager::Finish(std::uint32_t index, bool runCompletion)
{
    // Taken out first because Release gives up the entry. By the time the completion runs, the
    // handle already reads as inactive and the slot can be used again.
    std::function<void()> completion = std::move(entries[index].completion);
    Release(index);
    // The completion may start, kill or finish tweens; nothing of `entries` is held across it.
    if (runCompletion && completion) completion();
}

void TweenManager::Tick()
{
    const double scaledDelta = clock.deltaTimeExact();
    const double unscaledDelta = clock.unscaledDeltaTimeExact();
    const std::int64_t frame = clock.frameCount();
    ++ticking;
    // The count is fixed up front, so tweens started by callbacks during this pass wait for a
    // later one. Walking by index stays valid when the list grows and reallocates.
    const std::size_t count = order.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto [index, generation] = order[i];
        Entry* entry = Find(index, generation);
        if (entry == nullptr) continue;
        if (TargetGone(*entry)) {
            Release(index);
            continue;
        }
        if (entry->startedInFrame >= frame) continue;
        double delta = entry->unscaled ? unscaledDelta : scaledDelta;
        if (entry->delay > 0.0f) {
            entry->delay -= static_cast<float>(delta);
            if (entry->delay > 0.0f) continue;
            // What is left of the frame after the delay goes into the tween. With a delay of 0.1 s
            // and steps of 0.03 s, the fourth step leaves -0.02, so the tween begins with 0.02 s
            // elapsed.
            delta = -entry->delay;
            entry->delay = 0.0f;
        }
        if (!entry->begun) {
            entry->begun = true;
            if (entry->begin) {
                // Called through a copy, since the entry holding the original may move or be
                // released while it runs. Coming after the delay, it also picks up values set
                // during the wait.
                auto begin = entry->begin;
                begin();
                entry = Find(index, generation);
                if (entry == nullptr) continue;
            }
        }
        entry->elapsed += delta;
        // The tolerance also absorbs float rounding of the duration: 0.3f is slightly above 0.3,
        // so 18 steps of 1/60 s would otherwise fall just short and cost a 19th frame.
        const bool done = entry->duration <= 0.0f || entry->elapsed >= entry->duration - END_TOLERANCE;
        const float fraction = done ? 1.0f : static_cast<float>(entry->elapsed / entry->duration);
        if (entry->apply) {
            // Moved out rather than copied (no allocation per frame); the table may move meanwhile.
            auto apply = std::move(entry->apply);
            // The local variable owns the function during the call, so it stays alive even if the
            // setter kills this very tween.
            apply(Evaluate(entry->ease, fraction));
            entry = Find(index, generation);
            if (entry == nullptr) continue;
            if (!entry->apply) entry->apply = std::move(apply);
        }
        if (done) Finish(index, true);
    }
    --ticking;
    // Stale pairs are removed only once the outermost Tick is done, because erasing earlier would
    // shift the indices a running pass still uses.
    if (ticking == 0) {
        std::erase_if(order, [this](const auto& item) { return Find(item.first, item.second) == nullptr; });
    }
}

int TweenManager::KillTweensOf(const LifetimeTracked* target, bool complete)
{
    if (target == nullptr) return 0;
    // Handles are gathered before any kill, since completions may start tweens and grow the list
    // being walked. Tweens started that way are not among the victims, and a victim already ended
    // by an earlier completion is a stale handle that Kill ignores.
    std::vector<Tween> victims;
    for (const auto& [index, generation] : order) {
        const Entry* entry = Find(index, generation);
        if (entry != nullptr && entry->targetAddress == target) victims.push_back(Tween(this, index, generation));
    }
    for (Tween& tween : victims) tween.Kill(complete);
    return static_cast<int>(victims.size());
}

void TweenManager::KillAll()
{
    for (const auto& [index, generation] : order) {
        if (Find(index, generation) != nullptr) Release(index);
    }
    // No completions run here. During a tick the list keeps its stale pairs, since Tick is still
    // indexing into it.
    if (ticking == 0) order.clear();
}

Tween TweenManager::Float(const LifetimeTracked* target, std::function<float()> get, std::function<void(float)> set,
                          float to, float duration)
{
    // begin and apply are separate function objects, so the start value lives in shared storage
    // that both, and any copies of them, point to.
    auto from = std::make_shared<float>(0.0f);
    return Start(
        target, duration, [from, get = std::move(get)] { *from = get(); },
        [from, to, set = std::move(set)](float eased) { set(*from + (to - *from) * eased); });
}

Tween TweenManager::Fade(const LifetimeTracked* owner, std::shared_ptr<Material> material, float alpha, float duration)
{
    // A null material yields an inactive handle, on which chained options do nothing. Otherwise
    // the callbacks share ownership and keep the material alive until the tween is released.
    if (!material) return {};
    return Float(
        owner, [material] { return material->color().a; },
        [material](float a) {
            // The colour is read afresh on each step, so changes made elsewhere to red, green and
            // blue survive the fade.
            glm::vec4 c = material->color();
            c.a = a;
            material->SetColor(c);
        },
        alpha, duration);
}

Tween TweenManager::Float(const LifetimeTracked* target, float from, float to, float duration,
                          std::function<void(float)> set)
{
    return Start(target, duration, nullptr, [from, to, set = std::move(set)](float eased) { set(from + (to - from) * eased); });
}

} // namespace crease

// ---- transform tweens ----

namespace crease {

namespace {
// The turn from `from` to `to` degrees the short way round; exactly half a turn keeps its sign.
float ShortTurn(float from, float to)
{
    // From 350 to 10 the difference is -340, which becomes +20; from 10 to 350 it is 340, which
    // becomes -20. Whole turns drop out, so 270 to -90 gives no turn.
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    return turn;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t)
{
    return a + (b - a) * t;
}

struct VectorTrack {
    glm::vec3 from{0.0f};
};
} // namespace

Tween TweenManager::Move(Transform* transform, const glm::vec3& worldPosition, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<VectorTrack>();
    // The target is a world position, so a parent moving meanwhile does not carry the object
    // along; LocalMove does follow the parent.
    return Start(
        transform, duration, [transform, track] { track->from = transform->position(); },
        [transform, track, worldPosition](float e) { transform->SetPosition(Lerp(track->from, worldPosition, e)); });
}

Tween TweenManager::MoveY(Transform* transform, float worldY, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<VectorTrack>();
    return Start(
        transform, duration, [transform, track] { track->from = transform->position(); },
        [transform, track, worldY](float e) {
            // Only y is replaced in the present position, so another tween or script can drive x
            // and z at the same time.
            glm::vec3 position = transform->position();
            position.y = track->from.y + (worldY - track->from.y) * e;
            transform->SetPosition(position);
        });
}

Tween TweenManager::LocalMove(Transform* transform, const glm::vec3& localPosition, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<VectorTrack>();
    return Start(
        transform, duration, [transform, track] { track->from = transform->localPosition(); },
        [transform, track, localPosition](float e) { transform->SetLocalPosition(Lerp(track->from, localPosition, e)); });
}

Tween TweenManager::LocalMoveY(Transform* transform, float localY, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<VectorTrack>();
    return Start(
        transform, duration, [transform, track] { track->from = transform->localPosition(); },
        [transform, track, localY](float e) {
            glm::vec3 position = transform->localPosition();
            position.y = track->from.y + (localY - track->from.y) * e;
            transform->SetLocalPosition(position);
        });
}

namespace {
struct EulerTrack {
    glm::vec3 from{0.0f};
    glm::vec3 turn{0.0f};
};

void AimEuler(EulerTrack& track, const glm::vec3& from, const glm::vec3& to)
{
    track.from = from;
    for (int axis = 0; axis < 3; ++axis) track.turn[axis] = ShortTurn(from[axis], to[axis]);
}
} // namespace

Tween TweenManager::Rotate(Transform* transform, const glm::vec3& worldEulerDegrees, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<EulerTrack>();
    // The turn is fixed on the first step and added to the start angles, which may pass 360: 350
    // with a turn of +20 ends at 370, the same orientation as 10. All three angles are written on
    // each step.
    return Start(
        transform, duration, [transform, track, worldEulerDegrees] { AimEuler(*track, transform->eulerAngles(), worldEulerDegrees); },
        [transform, track](float e) { transform->SetEulerAngles(track->from + track->turn * e); });
}

Tween TweenManager::LocalRotate(Transform* transform, const glm::vec3& localEulerDegrees, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<EulerTrack>();
    return Start(
        transform, duration,
        [transform, track, localEulerDegrees] { AimEuler(*track, transform->localEulerAngles(), localEulerDegrees); },
        [transform, track](float e) { transform->SetLocalEulerAngles(track->from + track->turn * e); });
}

namespace {
struct QuaternionTrack {
    glm::quat from{1.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace

Tween TweenManager::RotateQuaternion(Transform* transform, const glm::quat& worldRotation, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<QuaternionTrack>();
    return Start(
        transform, duration, [transform, track] { track->from = transform->rotation(); },
        [transform, track, worldRotation](float e) {
            // From an eased value of 1 upward the given rotation itself is set. The end is
            // therefore exact, and a curve that overshoots is held at the target rather than
            // turning past it.
            transform->SetRotation(e >= 1.0f ? worldRotation : glm::slerp(track->from, worldRotation, e));
        });
}

Tween TweenManager::LocalRotateQuaternion(Transform* transform, const glm::quat& localRotation, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<QuaternionTrack>();
    return Start(
        transform, duration, [transform, track] { track->from = transform->localRotation(); },
        [transform, track, localRotation](float e) {
            transform->SetLocalRotation(e >= 1.0f ? localRotation : glm::slerp(track->from, localRotation, e));
        });
}

Tween TweenManager::Scale(Transform* transform, const glm::vec3& localScale, float duration)
{
    if (transform == nullptr) return {};
    auto track = std::make_shared<VectorTrack>();
    // Works on the local scale, so the scale of any parent still multiplies the result.
    return Start(
        transform, duration, [transform, track] { track->from = transform->localScale(); },
        [transform, track, localScale](float e) { transform->SetLocalScale(Lerp(track->from, localScale, e)); });
}

} // namespace crease
