#include "services/LocalAdPresenter.h"

#include "core/Format.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Transform.h"
#include "services/LocalAdNetwork.h"
#include "services/LocalAppOpenAdSource.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace crease {

namespace {

// Opaque, as a full-screen ad is on a phone: a panel that the ad opened over (the theme unlock,
// the picker) must not show its edges around the card.
const glm::vec4 BACKDROP_COLOR{0.17f, 0.15f, 0.14f, 1.0f};
const glm::vec4 CARD_COLOR{0.98f, 0.97f, 0.94f, 1.0f};
const glm::vec4 INK_COLOR{0.25f, 0.22f, 0.2f, 1.0f};
const glm::vec4 QUIET_INK_COLOR{0.45f, 0.42f, 0.4f, 1.0f};
const glm::vec4 CLOSE_COLOR{0.93f, 0.62f, 0.45f, 1.0f};

GameObject* Element(GameObject* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                    glm::vec2 position, glm::vec2 size)
{
    GameObject* o = parent->engine()->CreateGameObject(name, parent->transform());
    RectTransform* r = o->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
}

GameObject* Stretched(GameObject* parent, const std::string& name)
{
    return Element(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

Text* Label(GameObject* parent, const std::string& name, glm::vec2 position, glm::vec2 size, int fontSize, glm::vec4 color)
{
    Text* t = Element(parent, name, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, position, size)->AddComponent<Text>();
    t->fontSize = fontSize;
    t->color = color;
    return t;
}

// Whole seconds still to go, as a player reads a countdown: 2.1 s left shows 3.
int SecondsShown(double secondsLeft) { return static_cast<int>(std::ceil(secondsLeft)); }

void SetActive(GameObject* object, bool active)
{
    if (object && object->activeSelf() != active)
        object->SetActive(active);
}

} // namespace

LocalAdNetwork* LocalAdPresenter::Network() { return dynamic_cast<LocalAdNetwork*>(AdMediationSdk::Current()); }

LocalAppOpenAdSource* LocalAdPresenter::AppOpenSource()
{
    return dynamic_cast<LocalAppOpenAdSource*>(AppOpenAdSdk::Current());
}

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
    GameObject* banner = Element(root, BANNER_NAME, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
    bannerObject = banner;
    bannerRect = banner->GetComponent<RectTransform>();
    bannerImage = banner->AddComponent<Image>();
    Text* bannerLabel = Stretched(banner, "AdBannerLabel")->AddComponent<Text>();
    bannerLabel->fontSize = 28;
    bannerLabel->color = QUIET_INK_COLOR;
    bannerText = bannerLabel;

    // The backdrop's image and group take every pointer that misses the card's button.
    GameObject* card = Stretched(root, CARD_NAME);
    cardObject = card;
    card->AddComponent<CanvasGroup>();
    card->AddComponent<Image>()->color = BACKDROP_COLOR;

    GameObject* panel = Element(card, "AdPanel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 1100});
    panel->AddComponent<Image>()->color = CARD_COLOR;
    titleText = Label(panel, "AdTitle", {0, -80}, {760, 120}, 84, INK_COLOR);
    unitText = Label(panel, "AdUnit", {0, -260}, {760, 140}, 40, QUIET_INK_COLOR);
    countdownText = Label(panel, "AdCountdown", {0, -520}, {760, 100}, 64, INK_COLOR);

    GameObject* close = Element(panel, CLOSE_NAME, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80}, {420, 130});
    close->AddComponent<Image>()->color = CLOSE_COLOR;
    Button* button = close->AddComponent<Button>();
    button->AddListener([this] { OnClosePressed(); }, this);
    closeButton = button;
    Text* label = Stretched(close, "AdCloseLabel")->AddComponent<Text>();
    label->text = "Close";
    label->fontSize = 56;
    label->color = {1, 1, 1, 1};
    closeLabel = label;
}

LocalAdPresenter::CardContent LocalAdPresenter::CurrentCard() const
{
    CardContent card;
    if (LocalAdNetwork* network = Network(); network && network->Showing()) {
        const LocalAdNetwork::FullScreenAd& ad = *network->Showing();
        const bool rewarded = ad.format == LocalAdNetwork::AdFormat::Rewarded;
        card.shown = true;
        card.title = rewarded ? "Rewarded video" : "Ad";
        card.unit = std::string(rewarded ? "Rewarded" : "Interstitial") + "\n" + ad.adUnitId;
        if (rewarded)
            card.countdown = ad.secondsLeft > 0.0 ? Format("Reward in {0}", SecondsShown(ad.secondsLeft)) : "Reward earned";
        else if (ad.secondsLeft > 0.0)
            card.countdown = Format("Close in {0}", SecondsShown(ad.secondsLeft));
        card.closeAllowed = rewarded || ad.secondsLeft <= 0.0;
        return card;
    }
    if (LocalAppOpenAdSource* source = AppOpenSource(); source && source->CurrentlyShowing()) {
        const LocalAppOpenAdSource::Showing& ad = *source->CurrentlyShowing();
        card.shown = true;
        card.title = "Ad";
        card.unit = "App open\n" + ad.adUnitId;
        if (ad.secondsLeft > 0.0)
            card.countdown = Format("Close in {0}", SecondsShown(ad.secondsLeft));
        card.closeAllowed = ad.secondsLeft <= 0.0;
    }
    return card;
}

bool LocalAdPresenter::CloseAllowed() const { return CurrentCard().closeAllowed; }

void LocalAdPresenter::OnClosePressed()
{
    if (!CloseAllowed())
        return;
    // The network's ad is the one on the card whenever both are up.
    LocalAdNetwork* network = Network();
    if (!(network && network->Close()))
        if (LocalAppOpenAdSource* source = AppOpenSource())
            source->Close();
    Refresh();
}

void LocalAdPresenter::Refresh()
{
    const CardContent card = CurrentCard();
    if (card.shown) {
        if (Text* t = titleText.Get()) t->text = card.title;
        if (Text* t = unitText.Get()) t->text = card.unit;
        if (Text* t = countdownText.Get()) t->text = card.countdown;
        if (Button* b = closeButton.Get()) b->interactable = card.closeAllowed;
        if (Text* t = closeLabel.Get()) t->color.a = card.closeAllowed ? 1.0f : 0.5f;
    }
    SetActive(cardObject.Get(), card.shown);

    const LocalAdNetwork* network = Network();
    const LocalAdNetwork::Banner* banner = network ? network->CurrentBanner() : nullptr;
    const bool bannerShown = banner && banner->loaded && banner->visible;
    if (bannerShown) {
        if (RectTransform* r = bannerRect.Get()) {
            const Canvas* canvas = canvasObject ? canvasObject.Get()->GetComponent<Canvas>() : nullptr;
            const glm::vec2 screen = canvas ? canvas->screenSize() : glm::vec2(Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT);
            const float unitsPerPixel = canvas ? 1.0f / canvas->ScaleFactor(screen) : 1.0f;
            // The network gives the strip's height in screen pixels for the screen's width.
            const float height = network->GetAdaptiveBannerHeight(screen.x) * unitsPerPixel;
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
        if (Text* t = bannerText.Get()) t->text = "Ad banner - " + banner->adUnitId;
    }
    SetActive(bannerObject.Get(), bannerShown);
}

void LocalAdPresenter::ReportState(nlohmann::json& out) const
{
    const CardContent card = CurrentCard();
    if (card.shown)
        out["card"] = {{"title", card.title}, {"unit", card.unit}, {"countdown", card.countdown}, {"closeAllowed", card.closeAllowed}};
    else
        out["card"] = nullptr;
    const GameObject* banner = bannerObject.Get();
    const LocalAdNetwork* network = Network();
    if (banner && banner->activeSelf() && network && network->CurrentBanner())
        out["banner"] = network->CurrentBanner()->adUnitId;
    else
        out["banner"] = nullptr;
}

} // namespace crease
