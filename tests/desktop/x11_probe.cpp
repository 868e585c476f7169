// A small X client for the desktop tests and measurements.
//
//   x11_probe close WINDOW           asks the window to close, as its close
//                                    button does (WM_DELETE_WINDOW)
//   x11_probe unfocus                takes the keyboard focus from every
//                                    window, as clicking elsewhere does
//   x11_probe first-frame PROGRAM    starts PROGRAM and prints the
//                                    milliseconds until its window shows a
//                                    pixel that is not black, and its pid
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Windows come and go while the probe looks at them; that is no error here.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

int closeWindow(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return 0;
}

Window findByName(Display* display, Window root, const char* name)
{
    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::strcmp(title, name) == 0)
                found = children[i];
            XFree(title);
        }
        if (!found)
            found = findByName(display, children[i], name);
    }
    if (children)
        XFree(children);
    return found;
}

bool showsSomething(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; y += 2)
        for (int x = 0; x < image->width && !lit; x += 2)
            lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return lit;
}

int firstFrame(Display* display, char** program)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(program[0], program);
        _exit(127);
    }
    const Window root = DefaultRootWindow(display);
    for (;;) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > 10000) {
            std::fprintf(stderr, "x11_probe: no frame within 10 s\n");
            return 1;
        }
        // Looked up afresh each time: a window of that name may come and go.
        const Window window = findByName(display, root, "Wobblix V3.1");
        if (window && showsSomething(display, window)) {
            std::printf("%.1f %d\n", ms, static_cast<int>(child));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (argc < 3 && std::strcmp(argv[1], "unfocus") != 0)) {
        std::fprintf(stderr, "usage: x11_probe close WINDOW | unfocus | first-frame PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_probe: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];
    int code = 2;
    if (command == "close")
        code = closeWindow(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    else if (command == "unfocus") {
        // The root itself, not PointerRoot: the pointer over a window must
        // not hand the focus back to it.
        XSetInputFocus(display, DefaultRootWindow(display), RevertToNone, CurrentTime);
        XSync(display, False);
        code = 0;
    } else if (command == "first-frame")
        code = firstFrame(display, argv + 2);
    XCloseDisplay(display);
    return code;
}
