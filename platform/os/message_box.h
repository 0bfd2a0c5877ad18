#pragma once
// A modal message box with one OK button. The text also goes to standard error, so that a run
// without a display still tells the player why it ended.

#ifdef LUMENSPIRE_TEST_SEAMS
#include <string>
#include <vector>
#endif

namespace platform {

// detail, when given, is shown on a line below the text; standard error gets it after the text in
// parentheses.
void showMessageBox(const char* text, const char* caption, const char* detail = nullptr);

#ifdef LUMENSPIRE_TEST_SEAMS
// Tests record the boxes instead of showing them.
struct ShownMessageBox {
    std::string text;
    std::string caption;
    std::string shown; // the box's whole text: the text, then the detail on a line of its own
};
void recordMessageBoxes(std::vector<ShownMessageBox>* record); // null shows them again
#endif

} // namespace platform
