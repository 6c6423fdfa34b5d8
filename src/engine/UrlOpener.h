#pragma once

#include "core/Log.h"

#include <memory>
#include <string>

namespace crease {

// Opens an address in the system browser. The platform installs the real one; until then, and
// in tests, a log line stands for each address opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const std::string& url) = 0;

    // Never null.
    static UrlOpener& Current() { return *Installed(); }
    // Installs an opener and returns the one it replaces; null puts back the logging one.
    static std::shared_ptr<UrlOpener> SetCurrent(std::shared_ptr<UrlOpener> opener);

private:
    static std::shared_ptr<UrlOpener>& Installed();
};

// Writes "Open URL: ADDRESS".
class LogUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override { Log::Info("Open URL: " + url); }
};

inline std::shared_ptr<UrlOpener>& UrlOpener::Installed()
{
    static std::shared_ptr<UrlOpener> opener = std::make_shared<LogUrlOpener>();
    return opener;
}

inline std::shared_ptr<UrlOpener> UrlOpener::SetCurrent(std::shared_ptr<UrlOpener> opener)
{
    std::shared_ptr<UrlOpener> previous = std::move(Installed());
    Installed() = opener ? std::move(opener) : std::make_shared<LogUrlOpener>();
    return previous;
}

} // namespace crease
