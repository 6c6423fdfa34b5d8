/*
 * Builds one card and one banner strip, then polls the ad services and copies their state into
 * those objects. Refresh is the main path: CurrentCard boils down whichever service has an ad up
 * to a CardContent, TakeCreative picks the words and pictures when a card appears or changes kind,
 * and Animate turns the picture. Because a CardContent is worked out afresh on each call, the
 * close button and ReportState judge by the services' present state and not by what was last
 * drawn. Only the creative, the picture path and the starting seconds are remembered between
 * refreshes.
 */
#include "services/LocalAdPresenter.h"

#include "core/Format.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/Texture2D.h"
#include "engine/Transform.h"
#include "infra/PanelParts.h"
#include "services/LocalAdNetwork.h"
#include "services/LocalAppOpenAdSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

namespace crease {

namespace {

// Opaque, as a full-screen ad is on a phone: a panel that the ad opened over (the theme unlock,
// the picker) must not show its edges around the card. The card has the panels' colour, so that
// it reads as part of the game.
const glm::vec4 BACKDROP_COLOR{0.17f, 0.15f, 0.14f, 1.0f};
// Tint of the close button while an interstitial's countdown still blocks it.
const glm::vec4 WAITING_COLOR{0.8f, 0.76f, 0.72f, 1.0f};
const glm::vec4 TRACK_COLOR{0.88f, 0.85f, 0.8f, 1.0f};

using namespace panel;

// Whole seconds still to go, as a player reads a countdown: 2.1 s left shows 3.
int SecondsShown(double secondsLeft) { return static_cast<int>(std::ceil(secondsLeft)); }

// These strings are the "kind" values in ReportState, so whoever reads the report depends on them.
// Interstitial falls under default, so a new kind without its own case would be reported as an
// interstitial.
const char* KindName(HouseAdKind kind)
{
    switch (kind) {
    case HouseAdKind::AppOpen: return "appOpen";
    case HouseAdKind::Rewarded: return "rewarded";
    case HouseAdKind::Banner: return "banner";
    default: return "interstitial";
    }
}

} // namespace

// Null when nothing is installed and also when the installed SDK is of another type, so callers
// test the result before using it.
LocalAdNetwork* LocalAdPresenter::Network() { return dynamic_cast<LocalAdNetwork*>(AdMediationSdk::Current()); }

LocalAppOpenAdSource* LocalAdPresenter::AppOpenSource()
{
    return dynamic_cast<LocalAppOpenAdSource*>(AppOpenAdSdk::Current());
}

// Build has to come first because it fills the handles that Refresh writes through. Refreshing at
// once switches off the card and the strip when no ad is up, instead of leaving the empty objects
// active until the next Update.
void LocalAdPresenter::OnSingletonAwake()
{
    DontDestroyOnLoad(gameObject());
    Build();
    Refresh();
}

void LocalAdPresenter::Build()
{
    GameObject* root = engine()->CreateGameObject(CANVAS_NAME, transform());
    root->AddComponent<Canvas>()->sortingOrder = SORTING_ORDER;
    canvasObject = root;

    // The banner comes first so that a card drawn over it hides it too.
    GameObject* banner = Element(root, BANNER_NAME, {0.5f, 0}, {0.5f, 0}, {0, 0}, {0, 0});
    bannerObject = banner;
    // The strip is created with no size; Refresh sets its anchors, pivot and height whenever a
    // banner is shown.
    bannerRect = banner->GetComponent<RectTransform>();
    bannerImage = banner->AddComponent<Image>();
    bannerText = Label(Stretched(banner, "AdBannerLabel"), "", 30, INK);

    // The backdrop's image and group take every pointer that misses the card's button.
    GameObject* card = Stretched(root, CARD_NAME);
    cardObject = card;
    card->AddComponent<CanvasGroup>();
    card->AddComponent<Image>()->color = BACKDROP_COLOR;

    GameObject* panel = Element(card, "AdPanel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {880, 1100});
    panel->AddComponent<Image>()->color = CARD;
    // Ads are marked as ads, as every store asks.
    Label(Element(panel, "AdTag", {0, 1}, {0, 1}, {36, -28}, {200, 56}), "AD", 34, QUIET_INK, TextAnchor::UpperLeft);
    headlineText = Label(Element(panel, "AdHeadline", {0.5f, 1}, {0.5f, 1}, {0, -80}, {780, 110}), "", 64, INK);

    GameObject* picture = Element(panel, "AdPicture", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 110}, {440, 440});
    pictureRect = picture->GetComponent<RectTransform>();
    Image* pictureGraphic = picture->AddComponent<Image>();
    pictureGraphic->raycastTarget = false;
    pictureImage = pictureGraphic;

    lineText = Label(Element(panel, "AdLine", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {780, 110}), "", 42, QUIET_INK);

    GameObject* track = Element(panel, "AdProgress", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -275}, {600, 24});
    track->AddComponent<Image>()->color = TRACK_COLOR;
    progressObject = track;
    Image* fill = Stretched(track, "AdProgressFill")->AddComponent<Image>();
    fill->color = ACCENT;
    // A filled image with its origin on the left grows rightwards as Refresh raises fillAmount
    // from 0 to 1.
    fill->filled = true;
    fill->fillOrigin = FillOrigin::Left;
    progressFill = fill;
    countdownText = Label(Element(panel, "AdCountdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -325}, {600, 60}), "", 40, INK);

    GameObject* close = Element(panel, CLOSE_NAME, {0.5f, 0}, {0.5f, 0}, {0, 60}, {480, 130});
    closeImage = close->AddComponent<Image>();
    Button* button = close->AddComponent<Button>();
    button->AddListener([this] { OnClosePressed(); }, this);
    closeButton = button;
    closeLabel = Label(Stretched(close, "AdCloseLabel"), "", 52, {1, 1, 1, 1});
}

// The mediation network is asked first, so its ad hides an app-open ad that is up at the same
// time. With neither up, the default content comes back with shown false and closing not allowed.
LocalAdPresenter::CardContent LocalAdPresenter::CurrentCard() const
{
    CardContent card;
    if (LocalAdNetwork* network = Network(); network && network->Showing()) {
        const LocalAdNetwork::FullScreenAd& ad = *network->Showing();
        card.shown = true;
        card.secondsLeft = ad.secondsLeft;
        if (ad.format == LocalAdNetwork::AdFormat::Rewarded) {
            card.kind = HouseAdKind::Rewarded;
            card.countdown = ad.secondsLeft > 0.0 ? Format("Reward in {0}", SecondsShown(ad.secondsLeft)) : "Reward earned";
            card.button = ad.secondsLeft > 0.0 ? "Close" : "Done";
            card.closeAllowed = true;
            // On the first refresh of a video totalSeconds is not yet its own, since TakeCreative
            // runs after this. Taking the larger value keeps progress from going negative, which
            // would hide the bar. A first 5 s video gives total 5 and progress 0; with 2 s left it
            // gives 1 - 2/5 = 0.6.
            const double total = std::max(totalSeconds, ad.secondsLeft);
            card.progress = total > 0.0 ? 1.0 - ad.secondsLeft / total : 1.0;
        } else {
            // The countdown sits in the button's label: 0.4 s left still reads "Continue in 1".
            // Progress keeps its default of -1, so no bar appears.
            card.kind = HouseAdKind::Interstitial;
            card.button = ad.secondsLeft > 0.0 ? Format("Continue in {0}", SecondsShown(ad.secondsLeft)) : "Continue";
            card.closeAllowed = ad.secondsLeft <= 0.0;
        }
        return card;
    }
    // No seconds are copied from the source, because this card shows no countdown and can be
    // closed from the start.
    if (LocalAppOpenAdSource* source = AppOpenSource(); source && source->CurrentlyShowing()) {
        card.shown = true;
        card.kind = HouseAdKind::AppOpen;
        card.button = "Play";
        card.closeAllowed = true;
    }
    return card;
}

bool LocalAdPresenter::CloseAllowed() const { return CurrentCard().closeAllowed; }

void LocalAdPresenter::OnClosePressed()
{
    // Asks the services again, because the button's interactable flag dates from the last Refresh.
    if (!CloseAllowed())
        return;
    // The network's ad is the one on the card whenever both are up.
    LocalAdNetwork* network = Network();
    if (!(network && network->Close()))
        if (LocalAppOpenAdSource* source = AppOpenSource())
            source->Close();
    // Redraws straight away, so the card disappears, or gives way to an app-open ad that was
    // waiting behind it.
    Refresh();
}

void LocalAdPresenter::ShowPicture(const std::string& path)
{
    // Animate asks for a picture on every refresh of a running video, so an unchanged path has to
    // stop here; otherwise the texture would be requested again each frame.
    if (path == shownPicture)
        return;
    shownPicture = path;
    Image* image = pictureImage.Get();
    if (!image)
        return;
    std::shared_ptr<Texture2D> texture = path.empty() ? nullptr : engine()->resources().Load<Texture2D>(path);
    image->sprite = Sprite{texture};
    // A card without a picture shows none rather than a white square.
    image->color = texture ? glm::vec4(1, 1, 1, 1) : glm::vec4(1, 1, 1, 0);
}

// Runs on every refresh but does its work only when a card comes up. A card of the same kind
// counts as the same ad, so it takes a refresh with no card, or with another kind, before a new
// creative is picked.
void LocalAdPresenter::TakeCreative(const CardContent& card)
{
    if (!card.shown) {
        creative.reset();
        return;
    }
    if (creative && creativeKind == card.kind)
        return;
    creative = HouseAdCreatives::For(card.kind);
    creativeKind = card.kind;
    // The seconds left at first sight stand for the ad's full length; the progress bar and the
    // page turns are both measured against them.
    totalSeconds = card.secondsLeft;
    if (Text* t = headlineText.Get()) t->text = creative->headline;
    if (Text* t = lineText.Get()) t->text = creative->line;
    ShowPicture(creative->pictures.empty() ? std::string() : creative->pictures.front());
}

void LocalAdPresenter::Animate(const CardContent& card)
{
    RectTransform* rect = pictureRect.Get();
    if (!rect || !creative)
        return;
    glm::vec3 scale(1.0f);
    // Other kinds, and a video that has run out, get a scale of 1, which also undoes a
    // half-finished turn.
    if (card.kind == HouseAdKind::Rewarded && card.secondsLeft > 0.0) {
        // The picture turns over like a page, and the next one is on its back.
        const double t = std::max(0.0, totalSeconds - card.secondsLeft);
        // The width follows |cos|, so the picture is edge-on halfway through each page. The
        // half-page offset below changes the picture at that same moment. With 1.2 s pages, t = 0
        // gives full width and page 0, t = 0.6 gives width 0 and page 1, and t = 1.2 gives full
        // width, still page 1. The modulo starts over after the last picture.
        scale.x = static_cast<float>(std::abs(std::cos(std::numbers::pi * t / PAGE_SECONDS)));
        if (!creative->pictures.empty()) {
            const auto page = static_cast<std::size_t>((t + PAGE_SECONDS / 2.0) / PAGE_SECONDS);
            ShowPicture(creative->pictures[page % creative->pictures.size()]);
        }
    }
    rect->transform()->SetLocalScale(scale);
}

void LocalAdPresenter::Refresh()
{
    const CardContent card = CurrentCard();
    // Called even without a card, since that is how the old creative is dropped, and before
    // Animate, which needs the creative and totalSeconds.
    TakeCreative(card);
    if (card.shown) {
        if (Text* t = countdownText.Get()) t->text = card.countdown;
        if (Text* t = closeLabel.Get()) t->text = card.button;
        if (Button* b = closeButton.Get()) b->interactable = card.closeAllowed;
        if (Image* i = closeImage.Get()) i->color = card.closeAllowed ? ACCENT : WAITING_COLOR;
        SetActive(progressObject.Get(), card.progress >= 0.0);
        if (Image* fill = progressFill.Get()) fill->fillAmount = static_cast<float>(std::clamp(card.progress, 0.0, 1.0));
        Animate(card);
    }
    SetActive(cardObject.Get(), card.shown);

    const LocalAdNetwork* network = Network();
    const LocalAdNetwork::Banner* banner = network ? network->CurrentBanner() : nullptr;
    // Being visible is not enough: until its load has succeeded, the strip stays off.
    const bool bannerShown = banner && banner->loaded && banner->visible;
    if (bannerShown) {
        if (RectTransform* r = bannerRect.Get()) {
            const Canvas* canvas = canvasObject ? canvasObject.Get()->GetComponent<Canvas>() : nullptr;
            const glm::vec2 screen = canvas ? canvas->screenSize() : glm::vec2(Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT);
            // Converts screen pixels to canvas units: at a scale factor of 2, a strip 100 pixels
            // high becomes 50 units.
            const float unitsPerPixel = canvas ? 1.0f / canvas->ScaleFactor(screen) : 1.0f;
            // The network gives the strip's height in screen pixels for the screen's width.
            const float height = network->GetAdaptiveBannerHeight(screen.x) * unitsPerPixel;
            // Anchors and pivot share this edge, so the strip grows inwards from it. Anchors from
            // 0 to 1 with a zero width delta span the full width. Any position other than
            // TopCenter lands at the bottom.
            const float edge = banner->position == BannerPosition::TopCenter ? 1.0f : 0.0f;
            r->anchorMin = {0.0f, edge};
            r->anchorMax = {1.0f, edge};
            r->pivot = {0.5f, edge};
            r->sizeDelta = {0.0f, height};
        }
        if (Image* image = bannerImage.Get()) {
            const AdColor& c = banner->backgroundColor;
            image->color = {c.r, c.g, c.b, c.a};
        }
        // Picked once per showing and dropped when the strip goes, so the line holds steady while
        // the banner is up.
        if (!bannerCreative)
            bannerCreative = HouseAdCreatives::For(HouseAdKind::Banner);
        if (Text* t = bannerText.Get()) t->text = bannerCreative->line;
    } else {
        bannerCreative.reset();
    }
    SetActive(bannerObject.Get(), bannerShown);
}

// The card's state is read live but its headline and line come from the last Refresh, so they are
// empty for a card that no Refresh has seen yet.
void LocalAdPresenter::ReportState(nlohmann::json& out) const
{
    const CardContent card = CurrentCard();
    if (card.shown)
        out["card"] = {{"kind", KindName(card.kind)},
                       {"headline", creative ? creative->headline : std::string()},
                       {"line", creative ? creative->line : std::string()},
                       {"countdown", card.countdown},
                       {"button", card.button},
                       {"closeAllowed", card.closeAllowed}};
    else
        out["card"] = nullptr;
    // Unlike the card, the banner is reported as drawn: the strip must be active, whatever the
    // network says by now.
    const GameObject* banner = bannerObject.Get();
    if (banner && banner->activeSelf() && bannerCreative)
        out["banner"] = bannerCreative->line;
    else
        out["banner"] = nullptr;
}

} // namespace crease
