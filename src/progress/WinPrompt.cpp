/*
 * Chooses what follows a win and gives that choice a printable name.
 */
#include "progress/WinPrompt.h"

namespace crease {

WinPrompt ChooseWinPrompt(int winCount, int rateUsShowValue, bool isUnlockNewTheme)
{
    // Tested first: with a value of 10, win 10 gives RateUs even when it reaches a theme.
    if (winCount == rateUsShowValue)
        return WinPrompt::RateUs;
    return isUnlockNewTheme ? WinPrompt::UnlockTheme : WinPrompt::NextLevel;
}

const char* WinPromptName(WinPrompt prompt)
{
    switch (prompt) {
    case WinPrompt::RateUs: return "RateUs";
    case WinPrompt::UnlockTheme: return "UnlockTheme";
    case WinPrompt::NextLevel: return "NextLevel";
    }
    return "?";
}

} // namespace crease
