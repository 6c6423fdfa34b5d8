#pragma once

#include "engine/FieldList.h"
#include "infra/Singleton.h"

#include <cstdint>

namespace crease {

// A record of player data kept for later use; nothing in the game reads or writes it yet.
class UserData : public Singleton<UserData> {
public:
    int64_t coin = 0;
    int level = 0;
    bool removedAds = false;
    int adsCount = 0;
    int64_t lastLogin = 0;

    static void DescribeFields(FieldList& f);
};

} // namespace crease
