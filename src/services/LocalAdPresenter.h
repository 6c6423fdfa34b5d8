#pragma once

#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/StateReporter.h"
#include "infra/Singleton.h"
#include "services/HouseAdCreatives.h"

#include <optional>
#include <string>

namespace crease {

class Button;
class GameObject;
class Image;
class LocalAdNetwork;
class LocalAppOpenAdSource;
class RectTransform;
class Text;

// Draws what our own ("house") networks are showing, since no SDK draws its own screens here:
// every frame it mirrors the house ad network's full-screen ad (or the app-open source's) into a
// card over a dim backdrop that swallows every tap meant for the game, and the network's banner
// into a strip along the bottom of the screen. The cards are made from the game's own content
// (HouseAdCreatives) in its look; a rewarded "video" turns through pictures with a countdown and
// a bar. Its objects live under its own object, on a canvas drawn over everything, and survive
// scene loads with it.
//
// An app-open card and a rewarded video may be closed at any time (closing a video early forfeits
// the reward); an interstitial only once its countdown has run out.
class LocalAdPresenter : public Singleton<LocalAdPresenter>, public StateReporter {
public:
    static constexpr int SORTING_ORDER = 32000;
    static constexpr const char* CANVAS_NAME = "AdCanvas";
    static constexpr const char* CARD_NAME = "AdCard";
    static constexpr const char* CLOSE_NAME = "AdClose";
    static constexpr const char* BANNER_NAME = "AdBanner";
    // A video's picture turns over once in this long.
    static constexpr double PAGE_SECONDS = 1.2;

    static void DescribeFields(FieldList&) {}

    // Brings the objects in line with the services now, without waiting for the next frame.
    void Refresh();
    // What the close button would do now: close the full-screen ad that is up, if allowed.
    bool CloseAllowed() const;

    // "card": null, or {"kind", "headline", "line", "countdown", "button", "closeAllowed"};
    // "banner": null, or the strip's line.
    void ReportState(nlohmann::json& out) const override;

protected:
    void OnSingletonAwake() override;
    void Update() override { Refresh(); }

private:
    struct CardContent {
        bool shown = false;
        HouseAdKind kind = HouseAdKind::Interstitial;
        std::string countdown;
        std::string button;
        bool closeAllowed = false;
        // 0 to 1 through a video; negative for no bar.
        double progress = -1.0;
        double secondsLeft = 0.0;
    };

    void Build();
    void OnClosePressed();
    CardContent CurrentCard() const;
    // The creative of the card now up, made when it first shows.
    void TakeCreative(const CardContent& card);
    void Animate(const CardContent& card);
    void ShowPicture(const std::string& path);
    static LocalAdNetwork* Network();
    static LocalAppOpenAdSource* AppOpenSource();

    Handle<GameObject> canvasObject;
    Handle<GameObject> cardObject;
    Handle<Text> headlineText;
    Handle<Text> lineText;
    Handle<Image> pictureImage;
    Handle<RectTransform> pictureRect;
    Handle<Text> countdownText;
    Handle<GameObject> progressObject;
    Handle<Image> progressFill;
    Handle<Button> closeButton;
    Handle<Image> closeImage;
    Handle<Text> closeLabel;
    Handle<GameObject> bannerObject;
    Handle<RectTransform> bannerRect;
    Handle<Image> bannerImage;
    Handle<Text> bannerText;

    // The creative on the card, and the seconds the ad had when it came up.
    std::optional<HouseAdCreative> creative;
    HouseAdKind creativeKind = HouseAdKind::Interstitial;
    double totalSeconds = 0.0;
    std::string shownPicture;
    std::optional<HouseAdCreative> bannerCreative;
};

} // namespace crease
