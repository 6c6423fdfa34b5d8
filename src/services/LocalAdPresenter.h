#pragma once

#include "engine/FieldList.h"
#include "engine/Handle.h"
#include "engine/StateReporter.h"
#include "infra/Singleton.h"

#include <string>

namespace crease {

class Button;
class GameObject;
class Image;
class LocalAdNetwork;
class LocalAppOpenAdSource;
class RectTransform;
class Text;

// Draws what the local ad stand-ins are showing, since on this machine no SDK draws its own
// screens: every frame it mirrors the local ad network's full-screen ad (or the app-open
// source's) into a card over a dim backdrop that swallows every tap meant for the game, and the
// network's banner into a strip along the bottom of the screen. Its objects live under its own
// object, on a canvas drawn over everything, and survive scene loads with it.
//
// A rewarded video may be closed at any time (closing early forfeits the reward); an
// interstitial or app-open card only once its countdown has run out.
class LocalAdPresenter : public Singleton<LocalAdPresenter>, public StateReporter {
public:
    static constexpr int SORTING_ORDER = 32000;
    static constexpr const char* CANVAS_NAME = "AdCanvas";
    static constexpr const char* CARD_NAME = "AdCard";
    static constexpr const char* CLOSE_NAME = "AdClose";
    static constexpr const char* BANNER_NAME = "AdBanner";

    static void DescribeFields(FieldList&) {}

    // Brings the objects in line with the services now, without waiting for the next frame.
    void Refresh();
    // What the close button would do now: close the full-screen ad that is up, if allowed.
    bool CloseAllowed() const;

    // "card": null, or {"title", "unit", "countdown", "closeAllowed"}; "banner": null or its unit.
    void ReportState(nlohmann::json& out) const override;

protected:
    void OnSingletonAwake() override;
    void Update() override { Refresh(); }

private:
    struct CardContent {
        bool shown = false;
        std::string title;
        std::string unit;
        std::string countdown;
        bool closeAllowed = false;
    };

    void Build();
    void OnClosePressed();
    CardContent CurrentCard() const;
    static LocalAdNetwork* Network();
    static LocalAppOpenAdSource* AppOpenSource();

    Handle<GameObject> canvasObject;
    Handle<GameObject> cardObject;
    Handle<Text> titleText;
    Handle<Text> unitText;
    Handle<Text> countdownText;
    Handle<Button> closeButton;
    Handle<Text> closeLabel;
    Handle<GameObject> bannerObject;
    Handle<RectTransform> bannerRect;
    Handle<Image> bannerImage;
    Handle<Text> bannerText;
};

} // namespace crease
