// Message boxes in GTK 3, where somebody can answer them.
#include "platform/message_box.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

#include "platform/toolkit.h"
#include "platform/window.h"

int varnMessageBoxScreen() {
    const char *x11 = getenv("DISPLAY");
    const char *wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// A quit signal while the box is open (the handler cannot wake the toolkit):
// the box closes as if answered.
static gboolean on_interrupt_poll(gpointer box) {
    if (varnMessageBoxInterrupted()) gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_CONTINUE;
}

void varnShowMessageBox(int fatal, const char *text) {
    if (!varnMessageBoxesAllowed() || !varnToolkitOpen()) return;
    GtkWidget *box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, fatal ? GTK_MESSAGE_ERROR : GTK_MESSAGE_WARNING,
                                            GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(box), SHOW_TITLE);
    // GTK 3 leaves the icon out of message boxes unless it is given.
    const char *icon = fatal ? "dialog-error" : "dialog-warning";
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget *image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(box), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(image);
    gtk_window_set_icon_name(GTK_WINDOW(box), icon);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    varnToolkitFocusOnMap(box);
    guint poll = g_timeout_add(50, on_interrupt_poll, box);
    gtk_dialog_run(GTK_DIALOG(box));
    g_source_remove(poll);
    gtk_widget_destroy(box);
    varnToolkitSettle();
    // The signal ends the program as it would have without the box: a fatal
    // error goes on to its exit code; after a warning the quit is at once,
    // with the desktop restored, instead of after the rest of the start-up.
    if (varnMessageBoxInterrupted() && !fatal) {
        varnCloseWindow();
        _Exit(0);
    }
}
