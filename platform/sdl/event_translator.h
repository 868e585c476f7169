// SDL's events as the window messages the game knows: keys, gamepads, the
// pointer and the window's own events. The host's keys act at once and never
// reach the game; everything else waits in a queue for Host::getMessage, as
// an event can stand for more than one message.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "platform/sdl/keymap.h"
#include "seam/host.h"

class GameWindow;
class PlayerControls;

class EventTranslator {
public:
    EventTranslator(GameWindow& window, PlayerControls& controls) : window_(window), controls_(controls) {}

    void translate(const SDL_Event& event);
    // The next message waiting; false when none is.
    bool take(Message& out);
    // While a replay plays, the events serve the window and the host's keys
    // alone: what they would have told the game is dropped.
    void dropWaiting();
    // Whether a host key asked to end the program (Q while paused).
    bool quitAsked() const { return quitAsked_; }
    void closePads();

private:
    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* controller;
        StickAsArrows stick;
    };

    void push(uint32_t code, uintptr_t wParam = 0, intptr_t lParam = 0);
    void act(HostAction action);
    void tap();
    void key(const SDL_KeyboardEvent& key);
    void padButton(const SDL_ControllerButtonEvent& button);
    void padAxis(const SDL_ControllerAxisEvent& axis);
    void openPad(int index);
    void closePad(SDL_JoystickID id);
    void windowEvent(const SDL_WindowEvent& event);

    GameWindow& window_;
    PlayerControls& controls_;
    std::vector<Message> waiting_;
    size_t takenUpTo_ = 0;
    // Keys the host took for itself: their repeats and releases stay with it.
    bool heldByHost_[SDL_NUM_SCANCODES] = {};
    std::vector<Pad> pads_;
    bool focusingClick_ = false;  // its release is no tap's either
    bool heldTap_ = false;        // nor the release of a tap held back
    bool quitAsked_ = false;
};
