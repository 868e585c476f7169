/*
 * Turns SDL events into messages in a queue that take() empties in order, or into host actions
 * carried out at once. translate() sorts the events by type; keys, pad buttons and taps are put to
 * the host's rules first, and only what the host leaves is queued for the game. What a press
 * decided is kept in heldByHost_, focusingClick_ and heldTap_, so that its release is treated the
 * same way. Pads come and go with SDL's device events, and closePads() gives back those still
 * open.
 */
#include "platform/sdl/event_translator.h"

#include <utility>

#include "game/game_state.h"
#include "platform/desktop/host_keys.h"
#include "platform/sdl/game_window.h"
#include "platform/sdl/player_controls.h"
#include "platform/sdl/desktop_clock.h"

void EventTranslator::push(uint32_t code, uintptr_t wParam, intptr_t lParam)
{
    waiting_.push_back(Message{code, wParam, lParam});
}

bool EventTranslator::take(Message& out)
{
    // Taking moves an index instead of erasing the front. The vector and the index are reset
    // together once the last message is out, so the index never points past the end.
    if (takenUpTo_ == waiting_.size())
        return false;
    out = waiting_[takenUpTo_++];
    if (takenUpTo_ == waiting_.size())
        dropWaiting();
    return true;
}

void EventTranslator::dropWaiting()
{
    waiting_.clear();
    takenUpTo_ = 0;
}

// Quit goes the close button's way; a replay being watched asks quitAsked.
void EventTranslator::act(HostAction action)
{
    const PlayerControls::Effect effect = controls_.act(action, desktopNowUs());
    if (effect.quit) {
        quitAsked_ = true;
        // Pushed directly and not through tap(), so confirm-tap cannot hold a quit back.
        push(MsgStylusDown);
    }
    if (effect.redraw)
        window_.present();
}

// A tap on the picture, unless confirm-tap holds it back; then its release
// is held back too.
void EventTranslator::tap()
{
    if (controls_.tapPasses(game.screenState == Playing, desktopNowUs())) {
        push(MsgStylusDown);
        return;
    }
    heldTap_ = true;
    window_.present();
}

void EventTranslator::key(const SDL_KeyboardEvent& key)
{
    const SDL_Scancode sc = key.keysym.scancode;
    const bool down = key.type == SDL_KEYDOWN;
    // The scancode indexes heldByHost_ below, so one outside the array is dropped.
    if (sc < 0 || sc >= SDL_NUM_SCANCODES)
        return;
    // The route is chosen on the key-down alone. An action may change paused(), and without this
    // check the same key's repeats or release would be routed anew and could reach the game.
    if (heldByHost_[sc]) {
        if (!down)
            heldByHost_[sc] = false;
        return;
    }
    const KeyRoute route = routeKey(controls_.settings().keys, key.keysym.sym, sc, key.keysym.mod, controls_.paused());
    if (route.action != HostAction::None) {
        const bool repeats = hostActionRepeats(route.action);
        if (down) {
            // A repeating action is left unmarked, because the mark would swallow its repeats
            // above. Other actions run on the first key-down only.
            heldByHost_[sc] = !repeats;
            if (!key.repeat || repeats)
                act(route.action);
        }
        return;
    }
    // No code: a key the platform has none for, or any key while paused.
    const uint8_t code = route.code;
    if (code == 0)
        return;
    const intptr_t flags = keyMessageFlags(down, key.repeat != 0);
    if (isSystemKey(code, (key.keysym.mod & KMOD_ALT) != 0))
        push(down ? MsgSysKeyDown : MsgSysKeyUp, code, flags);
    else
        push(down ? MsgKeyDown : MsgKeyUp, code, flags);
}

void EventTranslator::padButton(const SDL_ControllerButtonEvent& button)
{
    const uint8_t code = virtualKeyForButton(static_cast<SDL_GameControllerButton>(button.button));
    if (code == 0)
        return;
    const bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    const HostAction action = hostActionFor(code, controls_.paused());
    if (action != HostAction::None) {
        if (down)
            act(action);
    } else if (!controls_.paused()) {
        push(down ? MsgKeyDown : MsgKeyUp, code, keyMessageFlags(down, false));
    }
}

void EventTranslator::padAxis(const SDL_ControllerAxisEvent& axis)
{
    if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX)
        return;
    for (Pad& pad : pads_) {
        if (pad.id != axis.which)
            continue;
        // One move can carry both a release and a press. The release is queued first, so the game
        // sees the old arrow go up before the new one goes down.
        const StickAsArrows::Change change = pad.stick.move(axis.value);
        if (change.released)
            push(MsgKeyUp, change.released, keyMessageFlags(false, false));
        if (change.pressed)
            push(MsgKeyDown, change.pressed, keyMessageFlags(true, false));
    }
}

void EventTranslator::openPad(int index)
{
    if (!SDL_IsGameController(index))
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (!controller)
        return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts the opens of a controller, so opening a known pad again only adds a reference.
    // The close gives that one back, and the entry in pads_ keeps its own.
    for (const Pad& pad : pads_)
        if (pad.id == id) {
            SDL_GameControllerClose(controller);
            return;
        }
    pads_.push_back(Pad{id, controller, StickAsArrows{}});
}

void EventTranslator::closePad(SDL_JoystickID id)
{
    for (size_t i = 0; i < pads_.size(); ++i) {
        if (pads_[i].id != id)
            continue;
        // An unplugged stick sends no more motion, so the arrow it still holds is released here;
        // otherwise the key would stay down for the game.
        if (pads_[i].stick.held())
            push(MsgKeyUp, pads_[i].stick.held(), keyMessageFlags(false, false));
        SDL_GameControllerClose(pads_[i].controller);
        pads_.erase(pads_.begin() + static_cast<long>(i));
        return;
    }
}

void EventTranslator::closePads()
{
    for (Pad& pad : pads_)
        SDL_GameControllerClose(pad.controller);
    pads_.clear();
}

void EventTranslator::windowEvent(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        window_.repaint();
        push(MsgPaint);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window_.present(true);
        push(MsgSize);
        break;
    case SDL_WINDOWEVENT_MOVED:
        push(MsgMove);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        push(MsgShowWindow, 1);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        const bool gained = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // The event's own timestamp is passed on, the same clock as the click time that
        // isFocusingClick() gets.
        if (controls_.focusChanged(gained, event.timestamp).redraw)
            window_.present();
        push(gained ? MsgSetFocus : MsgKillFocus);
        break;
    }
    default:
        break;
    }
}

void EventTranslator::translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window ends the program the way a tap does: a running
        // game is recorded and saved first.
        push(MsgStylusDown);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(e.key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        padButton(e.cbutton);
        break;
    case SDL_CONTROLLERAXISMOTION:
        padAxis(e.caxis);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a device index, but for a removed one it is the instance
        // id; that is why pads_ is searched by id.
        openPad(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        closePad(e.cdevice.which);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;  // the finger itself is taken below
        if (e.button.button == SDL_BUTTON_LEFT) {
            // The click that only brings the window to the front is no tap.
            focusingClick_ = controls_.isFocusingClick(e.button.timestamp);
            // A held finger tap sets this mark too, and no mouse release clears it, since
            // touch-made mouse events are skipped. Left standing, it would swallow the release of
            // this click.
            heldTap_ = false;
            if (!focusingClick_ && window_.onPicture(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
                tap();
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            push(MsgRightDown);
        } else if (e.button.button == SDL_BUTTON_MIDDLE) {
            push(MsgMiddleDown);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        // The order of the tests matters: each exchange clears its mark as it reads it, so both
        // come after the checks that this is the left button of a real mouse.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
            !std::exchange(focusingClick_, false) && !std::exchange(heldTap_, false))
            push(MsgStylusUp);
        break;
    case SDL_FINGERDOWN:
        if (window_.fingerOnPicture(e.tfinger.x, e.tfinger.y))
            tap();
        break;
    case SDL_MOUSEMOTION:
        // The platform keeps one pointer move pending, however fast it moves.
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
            // Drops the motions still queued in SDL. The message carries no position, so one
            // stands for the whole burst.
            SDL_FlushEvent(SDL_MOUSEMOTION);
            push(MsgPointerMove);
        }
        break;
    case SDL_MOUSEWHEEL:
        push(MsgWheel);
        break;
    case SDL_WINDOWEVENT:
        windowEvent(e.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        window_.resetPresenter();
        break;
    default:
        break;
    }
}
