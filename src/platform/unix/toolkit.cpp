// GTK start-up, settling and focus for the toolkit's windows.
#include "platform/toolkit.h"

#include <gtk/gtk.h>

static int toolkit_state = -1;  // -1 not tried, 0 no display, 1 running

int varnToolkitOpen() {
    if (toolkit_state < 0) {
        gtk_disable_setlocale();
        toolkit_state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    }
    return toolkit_state;
}

void varnToolkitSettle() {
    GdkDisplay *display = gdk_display_get_default();
    if (display) gdk_display_sync(display);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (display) gdk_display_sync(display);
}

// Asks for the focus once, on the first mapping. GTK's Wayland backend
// answers a present with a new map of its own: presenting on every map would
// never end (and no buffer would ever be attached).
static gboolean on_map(GtkWidget *window, GdkEvent *, gpointer) {
    g_signal_handlers_disconnect_by_func(window, (gpointer)on_map, nullptr);
    gtk_window_present_with_time(GTK_WINDOW(window), GDK_CURRENT_TIME);
    return FALSE;
}

void varnToolkitFocusOnMap(GtkWidget *window) { g_signal_connect(window, "map-event", G_CALLBACK(on_map), nullptr); }
