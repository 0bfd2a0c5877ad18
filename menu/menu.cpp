#include "menu/menu.h"

#include "runtime/window_devices.h"

bool menuReady = false;
int32_t menuChoice = CHOICE_NONE;
bool menuWordsShown = false;
bool menuLeaving = false;

// The title screen is built with the menu room; until then a frame is a black screen.
void menuFrame() {
    menuReady = true;
    platform::clear(device, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000, 1.0f);
    platform::beginScene(device);
    platform::endScene(device);
    platform::present(device);
}
