// The window the shell copies frames into, as every host shows it.
#pragma once

#include <cstdint>

constexpr int kWindowWidth = 240;
constexpr int kWindowHeight = 296;
constexpr int kWindowTop = 20;  // where presentFrame puts buffer row 0
constexpr int kWindowPixels = kWindowWidth * kWindowHeight;
// The game's own title, on its window in every host.
constexpr const char* kWindowTitle = "Wobblix V3.1";

// For hosts: the window's own pixels as palette indices, top row first. A host
// keeps one such image and lets copyBufferToWindow fill it the way
// Host::copyToWindow is meant to work.
void copyBufferToWindow(uint8_t* window, const uint8_t* backBuffer, int destX, int destY, int width,
                        int height);
