#pragma once

namespace crease {

// What follows the celebration of a win.
enum class WinPrompt {
    RateUs,      // the rate-us panel, then the next level
    UnlockTheme, // the theme unlock panel, then the next level
    NextLevel,   // the next level at once
};

// The rate-us panel is shown on the one win that brings the win count to `rateUsShowValue`,
// and then wins over a theme reached by the same win.
WinPrompt ChooseWinPrompt(int winCount, int rateUsShowValue, bool isUnlockNewTheme);

const char* WinPromptName(WinPrompt prompt);

} // namespace crease
