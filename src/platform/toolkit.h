// The GTK 3 toolkit, shared by the settings dialog and the message boxes.
//
// Started once, on first use, on the display GTK finds (X11 or Wayland, as
// GDK_BACKEND, DISPLAY and WAYLAND_DISPLAY say), without taking the user's
// locale: the toolkit would otherwise give every printf and strtod of the
// process the decimal comma. Main thread only.
#pragma once

typedef struct _GtkWidget GtkWidget;

// 1 when the toolkit runs on a display (started now or before); 0 when it
// cannot open one, which is remembered.
int varnToolkitOpen();
// Lets the toolkit and the display server finish with windows just
// destroyed: no toolkit window is left on screen and no event is pending.
void varnToolkitSettle();
// Connects to a window's first mapping: the window takes the keyboard when it
// appears, also where no window manager hands out the focus. Asked once.
void varnToolkitFocusOnMap(GtkWidget *window);
