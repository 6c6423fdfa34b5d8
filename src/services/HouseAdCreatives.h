#pragma once

#include <functional>
#include <string>
#include <vector>

namespace crease {

enum class HouseAdKind { AppOpen, Interstitial, Rewarded, Banner };

// What one of our own ("house") ads shows: made from the game's own content, never from the
// network's identifiers.
struct HouseAdCreative {
    std::string headline;
    std::string line;
    // Resources paths of pictures; a rewarded "video" turns through them like pages.
    std::vector<std::string> pictures;
};

// The progress layer knows the player's wins, levels and themes, and sits above the services,
// so it installs the maker here; until it does, every card shows the game's name.
class HouseAdCreatives {
public:
    using Source = std::function<HouseAdCreative(HouseAdKind)>;
    static HouseAdCreative For(HouseAdKind kind);
    static void SetSource(Source source);
};

} // namespace crease
