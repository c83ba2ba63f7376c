// The settings dialog's template, shared by its GTK (unix/dialog.cpp) and
// Win32 (win32/dialog.cpp) forms: the controls with their ids, kinds, texts
// and places in dialog units, the start state they show and how Run reads
// them back.
//
// Dialog 101: client area 114 x 178 dialog units, caption "VARN", "Verdana"
// 8. The controls in template order, which is the tab order; the display-mode
// radio buttons form one group, reached by Tab through the checked one and
// moved by the arrow keys. "Desktop" carries the desktop's size, "Desktop
// (1920x1080)", and is disabled when none was found. The last mode row is
// there only for a size from the command line that is none of the others (its
// caption is the size): then everything below it moves down by one row,
// MODE_ROW units. Below the group box, above the buttons, five rows of text
// warn of what the show's flashing lights may do and point at the "Reduce
// flashing" box above them.
#pragma once

#include <cstddef>

struct DialogControls;

// Control ids of the template. 2 is the cancel id: Exit, the close box, Escape
// and a quit signal all arrive as it.
enum {
    IDC_STATIC = -1,
    IDC_CANCEL = 2,
    IDC_RUN = 1000,
    IDC_FULLSCREEN = 1003,
    IDC_MODE_640 = 1004,
    IDC_MODE_800 = 1005,
    IDC_MODE_1024 = 1006,
    IDC_LOOP = 1007,
    IDC_VSYNC = 1008,
    IDC_FSAA = 1009,
    IDC_MODE_DESKTOP = 1010,
    IDC_MODE_CUSTOM = 1011,
    IDC_REDUCE_FLASHING = 1012,
};

enum DialogItemKind {
    ITEM_DEFAULT_BUTTON,
    ITEM_BUTTON,
    ITEM_CHECK_BOX,
    ITEM_RADIO_BUTTON,
    ITEM_GROUP_BOX,
    ITEM_STATIC_TEXT  // left-aligned, wrapped within its rectangle; no tab stop
};

// One control of the template; x, y, w, h in dialog units.
struct DialogItem {
    int id;
    DialogItemKind kind;
    const char *text;
    int x, y, w, h;
};

enum { SETUP_DIALOG_WIDTH = 114, SETUP_DIALOG_HEIGHT = 202, MODE_ROW = 11, CUSTOM_ROW_Y = 62 };
enum { SETUP_DIALOG_ITEMS_MAX = 16 };  // room for the items in the forms' own tables
extern const char *const setup_dialog_caption;
extern const char *const setup_dialog_font;
extern const int setup_dialog_font_points;
extern const DialogItem setup_dialog_items[];
extern const int setup_dialog_item_count;

// The item as the dialog lays it out: the caption of a mode row that carries
// a size ("Desktop (WxH)", the custom size) written into `caption`, and
// everything below the custom row one row further down when that row is
// there (custom_row non-zero).
DialogItem varnDialogItemLaidOut(const DialogItem *item, int custom_row, int custom_width, int custom_height,
                                 char *caption, size_t size);
// 1 when the control `id` is checked as the dialog opens with `start`.
int varnDialogStartChecked(const DialogControls *start, int id);
// The controls Run reads, from `checked` (1 when control `id` of `dialog` is
// checked); the custom row's size is the one the dialog opened with.
void varnDialogReadControls(int (*checked)(const void *dialog, int id), const void *dialog, int custom_width,
                            int custom_height, DialogControls *controls);
