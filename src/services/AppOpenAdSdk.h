#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace crease {

struct AppOpenAdError {
    int code = 0;
    std::string message;
    const std::string& GetMessage() const { return message; }
};

struct AppOpenAdValue {
    std::string currencyCode;
    int64_t value = 0; // in millionths of the currency
};

enum class AdOrientation { Portrait, Landscape };

struct AppOpenAdRequest {
    std::string origin;
};

// One loaded app-open ad. Its events arrive on the main thread, from the engine's frame.
class AppOpenAd {
public:
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const AppOpenAdError&)>;
    using PaidHandler = std::function<void(const AppOpenAdValue&)>;

    virtual ~AppOpenAd() = default;

    void AddDismissedHandler(Handler h) { onDismissed.push_back(std::move(h)); }
    void AddFailedToPresentHandler(ErrorHandler h) { onFailedToPresent.push_back(std::move(h)); }
    void AddPresentedHandler(Handler h) { onPresented.push_back(std::move(h)); }
    void AddImpressionHandler(Handler h) { onImpression.push_back(std::move(h)); }
    void AddPaidHandler(PaidHandler h) { onPaid.push_back(std::move(h)); }

    virtual void Show() = 0;

protected:
    void RaiseDismissed() { Raise(onDismissed); }
    void RaiseFailedToPresent(const AppOpenAdError& error) { Raise(onFailedToPresent, error); }
    void RaisePresented() { Raise(onPresented); }
    void RaiseImpression() { Raise(onImpression); }
    void RaisePaid(const AppOpenAdValue& value) { Raise(onPaid, value); }

private:
    template <typename Handlers, typename... Args>
    static void Raise(const Handlers& handlers, const Args&... args)
    {
        auto copy = handlers;
        for (const auto& h : copy)
            if (h)
                h(args...);
    }

    std::vector<Handler> onDismissed;
    std::vector<ErrorHandler> onFailedToPresent;
    std::vector<Handler> onPresented;
    std::vector<Handler> onImpression;
    std::vector<PaidHandler> onPaid;
};

// The app-open ad service as the game uses it. Completions arrive on the main thread, from the
// engine's frame, never from inside the call.
class AppOpenAdSdk {
public:
    using InitializedCallback = std::function<void()>;
    // Exactly one of `ad` and `error` is set.
    using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, const AppOpenAdError* error)>;

    virtual ~AppOpenAdSdk() = default;

    virtual void Initialize(InitializedCallback onDone) = 0;
    virtual AppOpenAdRequest BuildDefaultRequest() const = 0;
    virtual void Load(std::string_view adUnitId, AdOrientation orientation, const AppOpenAdRequest& request,
                      LoadCallback onDone) = 0;

    // Null until the platform (or a test) installs one.
    static AppOpenAdSdk* Current();
    static void SetCurrent(std::shared_ptr<AppOpenAdSdk> sdk);
};

} // namespace crease
