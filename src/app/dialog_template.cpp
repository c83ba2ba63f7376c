// The settings dialog's template and the mapping between its controls and
// the settings.
#include "app/dialog_template.h"

#include <cstdio>

#include "app/dialog.h"
#include "app/options.h"
#include "app/settings.h"

// Keeps the settings dialog as a constant table of items and carries checked states between the
// dialog's boxes and DialogControls, without calling a toolkit itself. varnGetDialogStartState
// fills the controls, varnDialogStartChecked then answers from them one id at a time, and
// varnDialogReadControls fills such a struct again from the boxes. varnDialogItemLaidOut returns
// an adjusted copy of an item, so the table never changes.
const char *const setup_dialog_caption = "VARN";
const char *const setup_dialog_font = "Verdana";
const int setup_dialog_font_points = 8;
// The places are those without a custom row. That row's y of 62 would overlap Fullscreen at 64, so
// it fits only once varnDialogItemLaidOut has moved the rows below it.
const DialogItem setup_dialog_items[] = {
    {IDC_RUN, ITEM_DEFAULT_BUTTON, "Run", 7, 180, 30, 15},
    {IDC_FULLSCREEN, ITEM_CHECK_BOX, "Fullscreen", 15, 64, 48, 10},
    {IDC_MODE_640, ITEM_RADIO_BUTTON, "640x480", 15, 18, 47, 10},
    {IDC_MODE_800, ITEM_RADIO_BUTTON, "800x600", 15, 29, 47, 10},
    {IDC_MODE_1024, ITEM_RADIO_BUTTON, "1024x768", 15, 40, 51, 10},
    {IDC_MODE_DESKTOP, ITEM_RADIO_BUTTON, "Desktop", 15, 51, 88, 10},
    {IDC_MODE_CUSTOM, ITEM_RADIO_BUTTON, "", 15, CUSTOM_ROW_Y, 51, 10},
    {IDC_STATIC, ITEM_GROUP_BOX, "Display mode", 7, 5, 100, 127},
    {IDC_CANCEL, ITEM_BUTTON, "Exit", 77, 180, 30, 15},
    {IDC_LOOP, ITEM_CHECK_BOX, "Loop", 15, 77, 48, 10},
    {IDC_VSYNC, ITEM_CHECK_BOX, "VSync", 15, 89, 48, 10},
    {IDC_FSAA, ITEM_CHECK_BOX, "FSAA", 15, 102, 48, 10},
    {IDC_REDUCE_FLASHING, ITEM_CHECK_BOX, "Reduce flashing", 15, 115, 80, 10},
    {IDC_STATIC, ITEM_STATIC_TEXT,
     "Warning: flashing lights may trigger seizures in people with photosensitive epilepsy. Check Reduce "
     "flashing above.",
     7, 136, 100, 40},
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the items are listed.
const int setup_dialog_item_count = sizeof setup_dialog_items / sizeof setup_dialog_items[0];
static_assert(sizeof setup_dialog_items / sizeof setup_dialog_items[0] <= SETUP_DIALOG_ITEMS_MAX, "template too long");

// The radio buttons' ids in the order of display_modes.
static const int mode_ids[DISPLAY_MODE_COUNT] = {IDC_MODE_640, IDC_MODE_800, IDC_MODE_1024};

void varnGetDialogStartState(const Options *options, DialogControls *controls) {
    varnControlsFromSettings(controls);
    // Only an explicit --no-vsync (0) clears the box; -1 (not given), 1 and null options all check
    // it.
    controls->vsync = !(options && options->vsync_option == 0);
}

DialogItem varnDialogItemLaidOut(const DialogItem *item, int custom_row, int custom_width, int custom_height,
                                 char *caption, size_t size) {
    // The copy's text may point into caption, so that buffer must live as long as the returned
    // item is used.
    DialogItem d = *item;
    if (d.id == IDC_MODE_DESKTOP && desktop_width > 0) {
        snprintf(caption, size, "Desktop (%dx%d)", desktop_width, desktop_height);
        d.text = caption;
    } else if (d.id == IDC_MODE_CUSTOM) {
        snprintf(caption, size, "%dx%d", custom_width, custom_height);
        d.text = caption;
    }
    // With a custom row the group box grows from 127 to 138 units, so its lower edge moves from
    // 132 to 143, and the warning text moves from 136 to 147 to stay clear of it.
    if (custom_row && d.kind == ITEM_GROUP_BOX) d.h += MODE_ROW;
    if (custom_row && d.kind != ITEM_GROUP_BOX && d.y > CUSTOM_ROW_Y) d.y += MODE_ROW;
    return d;
}

int varnDialogStartChecked(const DialogControls *start, int id) {
    switch (id) {
        case IDC_FULLSCREEN: return start->fullscreen;
        case IDC_LOOP: return start->loop;
        case IDC_VSYNC: return start->vsync;
        case IDC_FSAA: return start->fsaa;
        case IDC_REDUCE_FLASHING: return start->reduce_flashing;
        case IDC_MODE_DESKTOP: return start->desktop_checked;
        case IDC_MODE_CUSTOM: return start->custom_checked;
        default: break;
    }
    // The fixed sizes go through mode_ids, so mode_checked must keep that order here and in
    // varnDialogReadControls.
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++)
        if (id == mode_ids[i]) return start->mode_checked[i];
    return 0;
}

void varnDialogReadControls(int (*checked)(const void *dialog, int id), const void *dialog, int custom_width,
                            int custom_height, DialogControls *controls) {
    controls->fullscreen = checked(dialog, IDC_FULLSCREEN);
    controls->vsync = checked(dialog, IDC_VSYNC);
    controls->loop = checked(dialog, IDC_LOOP);
    controls->fsaa = checked(dialog, IDC_FSAA);
    controls->reduce_flashing = checked(dialog, IDC_REDUCE_FLASHING);
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++) controls->mode_checked[i] = checked(dialog, mode_ids[i]);
    controls->desktop_checked = checked(dialog, IDC_MODE_DESKTOP);
    controls->custom_checked = checked(dialog, IDC_MODE_CUSTOM);
    controls->custom_width = custom_width;
    controls->custom_height = custom_height;
}
