// The shell: start-up, the message loop, the event table, the tick guard,
// presentFrame and sound. The host below it is reached through platform/host.h.
#pragma once

#include <cstdint>

#include "platform/host.h"

constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 296;
constexpr int kWindowTop = 20;  // where presentFrame puts buffer row 0

// The program: start-up, the message loop, shutdown. Returns the exit code.
// A loop over the two steps below, for hosts that can wait for a message.
int appMain();

// The start-up sequence, up to and including the first setTimer. False when
// the program ends during start-up (another instance, no window).
bool appStart();
// One message through the window's event handler, for hosts that are handed
// their messages one at a time and cannot wait for the next.
void appStep(const Message& message);

// The window's event handler: every message passes through here.
intptr_t windowProc(const Message& message);

// TickDriver step 3: true when a frame is still in progress; lengthens the
// tick period by 5 ms and re-arms the timer.
bool frameGuardRefuses();
// Step 5: marks the frame in progress and takes the drawing context; false
// (and nothing in progress) when there is none.
bool beginFrame();
// Step 7: copies the buffer to the window, the well alone on most Playing ticks.
void presentFrame();
// Step 8.
void endFrame();

void playSound(const char* name, bool dropIfBusy);

// The window's own pixels as palette indices, top row first; hosts keep one
// and copyBufferToWindow fills it the way copyToWindow is specified.
constexpr int kWindowPixels = kWindowWidth * kWindowHeight;
void copyBufferToWindow(uint8_t* window, const uint8_t* backBuffer, int destX, int destY, int width,
                        int height);
