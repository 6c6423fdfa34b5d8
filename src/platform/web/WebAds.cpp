/*
 * Joins the game's ad services to the page's ad placement API. A request is stored under a number
 * and only that number crosses into JavaScript; the page's callbacks return through the exported C
 * functions, which look the request up again and run its handlers. The provider hooks must be
 * installed first, and the first one called starts the page's script and builds the session both
 * share. The lookup of page-supplied environment values lives here too.
 */
#include "platform/web/WebAds.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <emscripten/emscripten.h>

#include "core/Log.h"
#include "platform/web/WebGame.h"
#include "services/AdProviders.h"
#include "services/PlacementAds.h"
#include "services/Settings.h"

// The page's side: window.creaseAds (web/shell.html) loads the publisher's script and says
// whether the API is there; each break is a plain object of callbacks that call back into the
// game by the break's number. The sound is switched off from beforeAd to afterAd.
// clang-format off
EM_JS(char*, crease_web_environment, (const char* name, int* size), {
    var all = window.creaseEnvironment;
    var value = all && all[UTF8ToString(name)];
    if (typeof value !== "string") return 0;
    var bytes = new TextEncoder().encode(value);
    var out = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});

// Gives 0 both when the page has no creaseAds object and when its start reports failure, so the
// caller handles one case.
EM_JS(int, crease_web_ads_start, (const char* publisher, const char* script), {
    return window.creaseAds && window.creaseAds.start(UTF8ToString(publisher), UTF8ToString(script)) ? 1 : 0;
});

EM_JS(void, crease_web_ads_config, (int preload, int sound), {
    adConfig({
        preloadAdBreaks: preload ? "on" : "auto",
        sound: sound ? "on" : "off",
        onReady: function() { _crease_web_ads_ready(); },
    });
});

// The status goes back as an index into this list, so its order must match STATUSES on the C++
// side: "viewed" is 8 in both.
EM_JS(void, crease_web_ad_break, (int id, const char* type, const char* name), {
    var statuses = ["notReady", "timeout", "error", "noAdPreloaded", "frequencyCapped", "ignored", "other",
                    "dismissed", "viewed", "invalid"];
    var muted = [];
    var mute = function() {
        // AL is Emscripten's OpenAL state and may be absent. Only running contexts are suspended
        // and remembered, so one that was already silent is not woken after the ad.
        if (typeof AL === "undefined" || !AL.contexts) return;
        for (var c in AL.contexts) {
            var ac = AL.contexts[c] && AL.contexts[c].audioCtx;
            if (ac && ac.state === "running") { ac.suspend(); muted.push(ac); }
        }
    };
    var unmute = function() {
        if (!document.hidden) muted.forEach(function(ac) { ac.resume(); });
        muted = [];
    };
    var placement = {
        type: UTF8ToString(type),
        name: UTF8ToString(name),
        beforeAd: function() { mute(); _crease_web_ad_event(id, 0); },
        afterAd: function() { _crease_web_ad_event(id, 1); unmute(); },
        adBreakDone: function(info) {
            // A missing info or an unlisted status gives -1 here, which becomes 6, "other".
            var at = statuses.indexOf(info && info.breakStatus);
            _crease_web_ad_done(id, at < 0 ? statuses.indexOf("other") : at);
        },
    };
    if (placement.type === "reward") {
        // A JavaScript function can't be handed to C++, so it waits under the break's number. It
        // is stored before the event is sent because the handler may ask to show the ad at once.
        placement.beforeReward = function(showAdFn) {
            (Module.creaseShowAd = Module.creaseShowAd || {})[id] = showAdFn;
            _crease_web_ad_event(id, 2);
        };
        placement.adDismissed = function() { _crease_web_ad_event(id, 3); };
        placement.adViewed = function() { _crease_web_ad_event(id, 4); };
    }
    adBreak(placement);
});

EM_JS(void, crease_web_ad_show, (int id), {
    var show = Module.creaseShowAd && Module.creaseShowAd[id];
    if (show) {
        // Removed before the call, so a second request to show the same break does nothing.
        delete Module.creaseShowAd[id];
        show();
    }
});
// clang-format on

namespace crease {

namespace {

const char* const STATUSES[] = {"notReady", "timeout", "error", "noAdPreloaded", "frequencyCapped",
                                "ignored",  "other",   "dismissed", "viewed", "invalid"};

class PageAdPlacementApi : public AdPlacementApi {
public:
    void AdConfig(bool preloadAdBreaks, bool sound, std::function<void()> ready) override
    {
        // Stored before the page is called, so a ready signal that comes during the call still
        // finds it.
        onReady = std::move(ready);
        crease_web_ads_config(preloadAdBreaks ? 1 : 0, sound ? 1 : 0);
    }

    void AdBreak(AdBreakRequest request) override
    {
        const int id = ++lastId;
        // Copied out because the request is moved into the map below, and it has to be there
        // before the page is called: Event and Done drop numbers they can't find.
        const std::string type = request.type;
        const std::string name = request.name;
        open[id] = std::move(request);
        crease_web_ad_break(id, type.c_str(), name.c_str());
    }

    void Ready()
    {
        if (onReady)
            onReady();
    }

    // Leaves the request in the map, since one break can report several events; only Done removes
    // it.
    void Event(int id, int kind)
    {
        const auto it = open.find(id);
        if (it == open.end())
            return;
        // A copy: a callback may open another break.
        const AdBreakRequest request = it->second;
        const auto call = [](const std::function<void()>& f) {
            if (f)
                f();
        };
        switch (kind) {
        case 0: call(request.beforeAd); break;
        case 1: call(request.afterAd); break;
        case 2:
            // The handler gets a function that holds just the number, so it doesn't depend on this
            // copy of the request.
            if (request.beforeReward)
                request.beforeReward([id] { crease_web_ad_show(id); });
            break;
        case 3: call(request.adDismissed); break;
        case 4: call(request.adViewed); break;
        default: break;
        }
    }

    void Done(int id, int status)
    {
        const auto it = open.find(id);
        if (it == open.end())
            return;
        // Taken out of the map before the callback runs, so a repeated Done for this number is
        // ignored and the callback may open a new break.
        const AdBreakRequest request = std::move(it->second);
        open.erase(it);
        const bool known = status >= 0 && status < static_cast<int>(std::size(STATUSES));
        if (request.adBreakDone)
            request.adBreakDone(known ? STATUSES[status] : "other");
    }

private:
    std::function<void()> onReady;
    std::map<int, AdBreakRequest> open;
    int lastId = 0;
};

// Null until Session has started the page's API, which is why the exported functions test it.
std::shared_ptr<PageAdPlacementApi>& Page()
{
    static std::shared_ptr<PageAdPlacementApi> page;
    return page;
}

// One session for both interfaces, made when the first of them is asked for.
std::shared_ptr<PlacementAds> Session(const Settings& settings)
{
    static std::shared_ptr<PlacementAds> session;
    static bool tried = false;
    if (tried)
        return session;
    // Set before the checks, so a failure is final: later calls return the null session without
    // trying again, even with other settings.
    tried = true;
    if (settings.webAdsPublisherId.empty()) {
        Log::Info("ads: the web provider has no publisher id (webAds.publisherId); no ads are shown");
        return nullptr;
    }
    if (!crease_web_ads_start(settings.webAdsPublisherId.c_str(), settings.webAdsScriptUrl.c_str())) {
        Log::Warning("ads: the page gives no ad placement API; no ads are shown");
        return nullptr;
    }
    Page() = std::make_shared<PageAdPlacementApi>();
    session = std::make_shared<PlacementAds>(Page(), [](bool paused) {
        // The ad covers the page: the game stands still under it, its sound off.
        if (WebGame* game = WebGame::Running())
            game->adPaused = paused;
    });
    return session;
}

} // namespace

void InstallWebAds()
{
    // Nothing is started here; the session is made when one of these functions is first called,
    // and each passes on null if there is none.
    AdProviders::SetWebProvider(
        [](const Settings& settings) -> std::shared_ptr<AdMediationSdk> {
            auto session = Session(settings);
            return session ? session->Mediation() : nullptr;
        },
        [](const Settings& settings) -> std::shared_ptr<AppOpenAdSdk> {
            auto session = Session(settings);
            return session ? session->AppOpen() : nullptr;
        });
}

// A string set by the page wins over getenv, even an empty one. The result for a page value points
// into the static map and holds until the same name is asked for again; an unknown name gives
// null.
const char* WebEnvironment(const char* name)
{
    static std::map<std::string, std::string> fromPage;
    int size = 0;
    if (char* value = crease_web_environment(name, &size)) {
        // The page writes no terminating zero, so the size bounds the copy. The buffer came from
        // _malloc and is freed here.
        std::string text(value, static_cast<std::size_t>(size));
        std::free(value);
        return (fromPage[name] = std::move(text)).c_str();
    }
    return std::getenv(name);
}

} // namespace crease

extern "C" {

// These exports are called only from the JavaScript above, so KEEPALIVE stops the linker from
// dropping them.
EMSCRIPTEN_KEEPALIVE void crease_web_ads_ready()
{
    if (auto& page = crease::Page())
        page->Ready();
}

// kind: 0 beforeAd, 1 afterAd, 2 beforeReward, 3 adDismissed, 4 adViewed.
EMSCRIPTEN_KEEPALIVE void crease_web_ad_event(int id, int kind)
{
    if (auto& page = crease::Page())
        page->Event(id, kind);
}

EMSCRIPTEN_KEEPALIVE void crease_web_ad_done(int id, int status)
{
    if (auto& page = crease::Page())
        page->Done(id, status);
}

} // extern "C"
