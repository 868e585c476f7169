// The program around the game: start-up, the event handler and the message
// loop. A host installs itself (seam/host.h) and then either runs appMain, or,
// where it cannot block waiting for a message, calls appStart once and hands
// each message to appStep from its own event handlers.
#pragma once

#include <cstdint>

#include "seam/host.h"

// Start-up, in the game's order: the single-instance test, the window class,
// the game's start-up values and best scores, the window, the back buffer,
// show and paint, the timer. False when the program ends here (another
// instance, no window); its exit code is then 0.
bool appStart();

// One message through the event handler.
void appStep(const Message& message);

// appStart, then every message getMessage answers through appStep until it
// ends the loop. Returns the exit code.
int appMain();

// The window's event handler: every message passes through here.
intptr_t windowProc(const Message& message);
