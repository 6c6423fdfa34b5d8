/*
 * Returns the installed source's card for a house ad, or a fixed text without pictures while no
 * source is set.
 */
#include "services/HouseAdCreatives.h"

namespace crease {

namespace {
HouseAdCreatives::Source& Installed()
{
    static HouseAdCreatives::Source source;
    return source;
}
} // namespace

HouseAdCreative HouseAdCreatives::For(HouseAdKind kind)
{
    if (Installed())
        return Installed()(kind);
    return {"CREASE", "Fold the next picture", {}};
}

void HouseAdCreatives::SetSource(Source source) { Installed() = std::move(source); }

} // namespace crease
