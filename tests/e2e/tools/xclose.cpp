// Asks the windows of a process to close, the way a window manager's close
// button does: a WM_DELETE_WINDOW client message. Used by the end-to-end tests.
//
// usage: xclose <pid>     exit status 0 when at least one window was asked
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool window_pid(Display* display, Window window, Atom pid_atom, unsigned long* pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    bool found = count == 1 && format == 32;
    if (found) *pid = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return found;
}

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

int ask(Display* display, Window window, unsigned long pid, Atom pid_atom, Atom protocols, Atom delete_window) {
    int asked = 0;
    unsigned long owner;
    if (window_pid(display, window, pid_atom, &owner) && owner == pid && viewable(display, window)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        ++asked;
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) asked += ask(display, children[i], pid, pid_atom, protocols, delete_window);
        if (children) XFree(children);
    }
    return asked;
}

// A window may go away while the tree is walked; that is no reason to stop.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xclose <pid>\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclose: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignore_error);
    const unsigned long pid = std::strtoul(argv[1], nullptr, 10);
    const int asked = ask(display, DefaultRootWindow(display), pid, XInternAtom(display, "_NET_WM_PID", False),
                          XInternAtom(display, "WM_PROTOCOLS", False), XInternAtom(display, "WM_DELETE_WINDOW", False));
    XFlush(display);
    XCloseDisplay(display);
    return asked > 0 ? 0 : 1;
}
