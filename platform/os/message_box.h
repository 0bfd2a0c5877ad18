#pragma once
// A modal message box with one OK button. The text also goes to standard error, so that a run
// without a display still tells the player why it ended.

#include <string>
#include <vector>

namespace platform {

// detail, when given, is shown on a line below the text; standard error gets it after the text in
// parentheses.
void showMessageBox(const char* text, const char* caption, const char* detail = nullptr);

// Tests record the boxes instead of showing them.
struct ShownMessageBox {
    std::string text;
    std::string caption;
    std::string shown; // the box's whole text: the text, then the detail on a line of its own
};
void recordMessageBoxes(std::vector<ShownMessageBox>* record); // null shows them again

} // namespace platform
