// Settings dialog (GTK 3), laid out from the dialog template (app/dialog_template.h):
// positions and sizes in dialog units, converted to pixels from the dialog
// font's metrics.
#include "app/dialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/dialog_template.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "platform/toolkit.h"
#include "platform/video.h"
#include "platform/window.h"

// The open dialog: its window, one widget per template item (null for the
// custom row when it is left out), the custom row's size, and the result (-1
// while it is open).
struct SetupDialog {
    GtkWidget *window;
    GtkWidget *items[SETUP_DIALOG_ITEMS_MAX];
    int custom_width, custom_height;
    int result;
};

// Dialog base units in pixels: the font's average character width and its
// line height. A dialog unit is a quarter of the first across and an eighth of
// the second down.
struct DialogUnits {
    int base_x, base_y;
};

static GtkWidget *item_widget(const SetupDialog *dlg, int id) {
    for (int i = 0; i < setup_dialog_item_count; i++)
        if (setup_dialog_items[i].id == id) return dlg->items[i];
    return nullptr;
}

static int is_checked(const void *dlg, int id) {
    GtkWidget *w = item_widget(static_cast<const SetupDialog *>(dlg), id);
    return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) ? 1 : 0;
}

static void set_checked(const SetupDialog *dlg, int id, int checked) {
    GtkWidget *w = item_widget(dlg, id);
    if (w) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), checked ? TRUE : FALSE);
}

// The command handler: Run reads the controls into the settings and ends the
// dialog with 1; the cancel id ends it with 0; anything else does nothing.
static void varnSetupDlgProc(SetupDialog *dlg, int id) {
    if (dlg->result >= 0) return;  // already ending
    if (id == IDC_CANCEL) {
        dlg->result = DIALOG_EXIT;
    } else if (id == IDC_RUN) {
        DialogControls controls;
        varnDialogReadControls(is_checked, dlg, dlg->custom_width, dlg->custom_height, &controls);
        varnSettingsFromControls(&controls);
        dlg->result = DIALOG_RUN;
    }
}

static void on_run_clicked(GtkButton *, gpointer dlg) { varnSetupDlgProc((SetupDialog *)dlg, IDC_RUN); }

static void on_exit_clicked(GtkButton *, gpointer dlg) { varnSetupDlgProc((SetupDialog *)dlg, IDC_CANCEL); }

static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer dlg) {
    varnSetupDlgProc((SetupDialog *)dlg, IDC_CANCEL);
    return TRUE;  // the window is destroyed once the loop has ended
}

static gboolean on_key_press(GtkWidget *, GdkEventKey *event, gpointer dlg) {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    varnSetupDlgProc((SetupDialog *)dlg, IDC_CANCEL);
    return TRUE;
}

// SIGINT or SIGTERM while the dialog is open (the quit counter is raised from
// the signal handler, which cannot wake the toolkit): the same as Exit.
static gboolean on_quit_poll(gpointer dlg) {
    if (quit_requested.load() != 0) varnSetupDlgProc((SetupDialog *)dlg, IDC_CANCEL);
    return G_SOURCE_CONTINUE;
}

static int font_family_installed(GtkWidget *widget, const char *name) {
    PangoFontMap *map = pango_context_get_font_map(gtk_widget_get_pango_context(widget));
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    int found = 0;
    for (int i = 0; i < count && !found; i++)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), name) == 0;
    g_free(families);
    return found;
}

// The template's font where it is installed, otherwise the toolkit's default.
static void apply_dialog_font(GtkWidget *window) {
    if (!font_family_installed(window, setup_dialog_font)) return;
    char css[128];
    snprintf(css, sizeof css, "* { font-family: \"%s\"; font-size: %dpt; }", setup_dialog_font,
             setup_dialog_font_points);
    GtkCssProvider *provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// Base units measured the way dialog templates define them: the width of the
// 52 letters A-Z a-z, averaged and rounded, and the height of one line.
static DialogUnits measure_dialog_units(GtkWidget *window) {
    PangoLayout *layout =
        gtk_widget_create_pango_layout(window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    DialogUnits units;
    units.base_x = (width / 26 + 1) / 2;
    units.base_y = height;
    if (units.base_x < 1) units.base_x = 1;
    if (units.base_y < 1) units.base_y = 1;
    return units;
}

// Dialog units to pixels, rounded to the nearest pixel.
static int dlu_to_x(const DialogUnits *u, int dlu) { return (dlu * u->base_x * 2 + 4) / 8; }
static int dlu_to_y(const DialogUnits *u, int dlu) { return (dlu * u->base_y * 2 + 8) / 16; }

static GtkWidget *make_item(const DialogItem *item, GtkWidget *radio_group_leader) {
    switch (item->kind) {
        case ITEM_DEFAULT_BUTTON:
        case ITEM_BUTTON: return gtk_button_new_with_label(item->text);
        case ITEM_CHECK_BOX: return gtk_check_button_new_with_label(item->text);
        case ITEM_RADIO_BUTTON:
            return radio_group_leader
                       ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(radio_group_leader), item->text)
                       : gtk_radio_button_new_with_label(nullptr, item->text);
        case ITEM_GROUP_BOX: return gtk_frame_new(item->text);
        case ITEM_STATIC_TEXT: {
            GtkWidget *label = gtk_label_new(item->text);
            gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
            // No wider than its rectangle: four dialog units are one average character.
            gtk_label_set_max_width_chars(GTK_LABEL(label), item->w / 4);
            gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
            gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
            return label;
        }
    }
    return nullptr;
}

// A group box's caption sits on its top line about one character in from the
// corner. The frame places its caption by a fraction of the room beside it.
static void indent_group_caption(GtkWidget *frame, const DialogUnits *units, int frame_width) {
    int text_width = 0;
    PangoLayout *layout = gtk_widget_create_pango_layout(frame, gtk_frame_get_label(GTK_FRAME(frame)));
    pango_layout_get_pixel_size(layout, &text_width, nullptr);
    g_object_unref(layout);
    // A little room between the caption and the line on either side of it.
    GtkCssProvider *padding = gtk_css_provider_new();
    gtk_css_provider_load_from_data(padding, "label { padding: 0 2px; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(gtk_frame_get_label_widget(GTK_FRAME(frame))),
                                   GTK_STYLE_PROVIDER(padding), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(padding);
    int room = frame_width - text_width - 12;  // the frame's borders and the caption's padding
    float xalign = room > units->base_x ? (float)units->base_x / room : 0.0f;
    gtk_frame_set_label_align(GTK_FRAME(frame), xalign, 0.5f);
}

static void build_dialog(SetupDialog *dlg, int custom_row) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    dlg->window = window;
    gtk_window_set_title(GTK_WINDOW(window), setup_dialog_caption);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    apply_dialog_font(window);
    DialogUnits units = measure_dialog_units(window);

    GtkWidget *fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, dlu_to_x(&units, SETUP_DIALOG_WIDTH),
                                dlu_to_y(&units, SETUP_DIALOG_HEIGHT + (custom_row ? MODE_ROW : 0)));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    // The group box goes in first so that it lies beneath the controls it frames.
    GtkWidget *radio_leader = nullptr;
    GList *focus_chain = nullptr;
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < setup_dialog_item_count; i++) {
            if ((setup_dialog_items[i].kind == ITEM_GROUP_BOX) != (pass == 0)) continue;
            if (setup_dialog_items[i].id == IDC_MODE_CUSTOM && !custom_row) continue;
            char caption[64];
            DialogItem laid = varnDialogItemLaidOut(&setup_dialog_items[i], custom_row, dlg->custom_width,
                                                    dlg->custom_height, caption, sizeof caption);
            const DialogItem *item = &laid;
            GtkWidget *w = make_item(item, radio_leader);
            if (item->kind == ITEM_RADIO_BUTTON && !radio_leader) radio_leader = w;
            if (item->kind == ITEM_GROUP_BOX) indent_group_caption(w, &units, dlu_to_x(&units, item->w));
            if (item->id == IDC_MODE_DESKTOP && desktop_width <= 0) gtk_widget_set_sensitive(w, FALSE);
            gtk_widget_set_size_request(w, dlu_to_x(&units, item->w), dlu_to_y(&units, item->h));
            gtk_fixed_put(GTK_FIXED(fixed), w, dlu_to_x(&units, item->x), dlu_to_y(&units, item->y));
            dlg->items[i] = w;
        }
    }
    for (int i = 0; i < setup_dialog_item_count; i++)
        if (setup_dialog_items[i].kind != ITEM_GROUP_BOX && setup_dialog_items[i].kind != ITEM_STATIC_TEXT &&
            dlg->items[i])
            focus_chain = g_list_append(focus_chain, dlg->items[i]);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focus_chain);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(focus_chain);

    // Enter presses the default button unless another push button has the
    // focus; the focus starts on the first tab stop.
    for (int i = 0; i < setup_dialog_item_count; i++) {
        if (setup_dialog_items[i].kind != ITEM_DEFAULT_BUTTON) continue;
        gtk_widget_set_can_default(dlg->items[i], TRUE);
        gtk_widget_grab_default(dlg->items[i]);
    }
    gtk_widget_grab_focus(dlg->items[0]);

    g_signal_connect(item_widget(dlg, IDC_RUN), "clicked", G_CALLBACK(on_run_clicked), dlg);
    g_signal_connect(item_widget(dlg, IDC_CANCEL), "clicked", G_CALLBACK(on_exit_clicked), dlg);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), dlg);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), dlg);
    varnToolkitFocusOnMap(window);  // brought to the front with the keyboard
}

static void show_start_state(const SetupDialog *dlg, const DialogControls &controls) {
    // A radio button is only ever checked: unchecking one would check another.
    for (int i = 0; i < setup_dialog_item_count; i++) {
        int id = setup_dialog_items[i].id;
        int checked = varnDialogStartChecked(&controls, id);
        if (setup_dialog_items[i].kind == ITEM_CHECK_BOX || checked) set_checked(dlg, id, checked);
    }
}

// Destroys the window and lets the toolkit and the X server finish with it, so
// that nothing of the dialog is left when the show's window opens.
static void close_dialog(SetupDialog *dlg) {
    gtk_widget_destroy(dlg->window);
    dlg->window = nullptr;
    varnToolkitSettle();
}

int varnRunSetupDialog(const Options *options) {
    // Dialog boxes are shown where the show will be: an offscreen or dummy
    // video driver means there is no screen to ask on.
    if (varnHeadlessVideoDriver()) return DIALOG_UNAVAILABLE;
    if (!varnToolkitOpen()) return DIALOG_UNAVAILABLE;

    SetupDialog dlg;
    memset(&dlg, 0, sizeof dlg);
    dlg.result = -1;
    DialogControls start;
    varnGetDialogStartState(options, &start);
    dlg.custom_width = start.custom_width;
    dlg.custom_height = start.custom_height;
    build_dialog(&dlg, start.custom_checked);
    show_start_state(&dlg, start);
    gtk_widget_show_all(dlg.window);
    guint quit_poll = g_timeout_add(100, on_quit_poll, &dlg);
    while (dlg.result < 0) gtk_main_iteration();
    g_source_remove(quit_poll);
    close_dialog(&dlg);
    return dlg.result;
}
