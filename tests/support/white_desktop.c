/* A white desktop for compositors that draw none of their own (kwin without
 * Plasma's shell) or a gradient (mutter without GNOME's): an X window of the
 * screen's size, typed as the desktop so the compositor keeps it below every
 * other window. Runs until killed.
 *   white_desktop   (on $DISPLAY, the compositor's XWayland) */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

int main(void) {
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    int screen = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, DisplayWidth(d, screen),
                                   DisplayHeight(d, screen), 0, 0, WhitePixel(d, screen));
    Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    Atom desktop = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, (unsigned char *)&desktop, 1);
    XStoreName(d, w, "white desktop");
    XMapWindow(d, w);
    XFlush(d);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e); /* keeps the connection served; exposures repaint the background */
    }
}
