#pragma once

#include "engine/Component.h"
#include "engine/FieldList.h"
#include "engine/Handle.h"

#include <functional>
#include <string>

namespace crease {

class AdMediationSdk;
class CanvasGroup;
class GameObject;
class Text;

// What the player is told around a rewarded video. Before a video plays, this panel asks
// whether to watch it; afterwards a short note says when it was closed before the reward or
// could not play, and a request with no video ready says so instead of doing nothing. Where the
// network pays without a video (a build without ads), the action runs at once, unasked. Its
// object is inactive while the panel is closed.
class RewardedPrompt : public Component {
public:
    static constexpr float ANIMATION_SECONDS = 0.3f;
    static constexpr const char* SKIP_QUESTION = "Watch a short video\nto skip this level?";
    static constexpr const char* HINT_QUESTION = "Watch a short video\nfor a hint?";
    // {0}: the theme's name.
    static constexpr const char* UNLOCK_QUESTION = "Watch a short video\nto unlock {0}?";
    // Two short lines each, to fit the quick note's panel.
    static constexpr const char* NOT_READY = "No video is ready yet.\nTry again in a moment.";
    static constexpr const char* CLOSED_EARLY = "The video was closed early:\nno reward this time.";
    static constexpr const char* NOT_PLAYED = "The video could not play.\nTry again later.";

    Handle<GameObject> content;
    Handle<CanvasGroup> canvasGroup;
    Handle<Text> messageText;

    static void DescribeFields(FieldList& f);
    // Makes the type known to scene files as "RewardedPrompt", with its operations "Confirm" and
    // "Cancel".
    static void Register();

    // Runs `watch`, an action that asks the ad policy for a rewarded video, the way the player
    // should meet it; `question` is what the panel asks. Without a panel in `from`'s scenes the
    // action runs at once.
    static void Request(Component& from, const std::string& question, std::function<void()> watch);
    // True when a rewarded request would show a video rather than pay at once.
    static bool VideoWillPlay();

    void Ask(const std::string& question, std::function<void()> watch);
    void Confirm();
    void Cancel();

private:
    // Stops the panel's opening or closing where it is.
    void StopAnimation();
    // Asks the policy and then watches the network for a video closed before its reward.
    void Watch(const std::function<void()>& watch);
    void Listen(AdMediationSdk& sdk);
    void Note(const std::string& text);

    std::function<void()> pending;
    AdMediationSdk* listening = nullptr;
    bool watching = false;
    bool rewarded = false;
};

} // namespace crease
