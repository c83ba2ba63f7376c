// Settings dialog (Win32): a modal dialog built from the dialog template
// (app/dialog_template.h) as an in-memory DLGTEMPLATE, so that Windows lays
// it out in dialog units of the template's font itself.
#include "app/dialog.h"

#include <windows.h>

#include <cstring>

#include "app/dialog_template.h"
#include "app/settings.h"
#include "app/shell.h"
#include "platform/video.h"
#include "platform/window.h"

// The quit counter (Ctrl+C, closing the console) is looked at this often
// while the dialog is open.
enum { QUIT_POLL_TIMER = 1, QUIT_POLL_MS = 100 };

// What the dialog procedure needs: the start state and the custom row's size.
struct SetupDialog {
    DialogControls start;
    HWND window;
};

// The template in memory: WORDs, each item on a DWORD boundary. 4 KiB holds
// the dialog with every item, caption and font name.
struct TemplateBuffer {
    alignas(4) WORD words[2048];
    int used;
};

static void put_word(TemplateBuffer *t, WORD w) {
    if (t->used < static_cast<int>(sizeof t->words / sizeof t->words[0])) t->words[t->used] = w;
    t->used++;
}

static void put_dword(TemplateBuffer *t, DWORD d) {
    put_word(t, LOWORD(d));
    put_word(t, HIWORD(d));
}

// A text as UTF-16 with its terminating zero (the template's texts are ASCII).
static void put_text(TemplateBuffer *t, const char *text) {
    for (const char *c = text; *c; c++) put_word(t, static_cast<unsigned char>(*c));
    put_word(t, 0);
}

static void align_dword(TemplateBuffer *t) {
    if (t->used & 1) put_word(t, 0);
}

// The styles of an item beyond WS_CHILD | WS_VISIBLE.
static DWORD item_style(const DialogItem *item, int first_radio) {
    switch (item->kind) {
        case ITEM_DEFAULT_BUTTON: return BS_DEFPUSHBUTTON | BS_FLAT | WS_TABSTOP | WS_GROUP;
        case ITEM_BUTTON: return BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP | WS_GROUP;
        case ITEM_CHECK_BOX: return BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
        // The first button of the group is its tab stop: Tab lands on the
        // checked one, the arrow keys move within the group.
        case ITEM_RADIO_BUTTON: return BS_AUTORADIOBUTTON | (first_radio ? WS_GROUP | WS_TABSTOP : 0);
        case ITEM_GROUP_BOX: return BS_GROUPBOX | BS_FLAT | WS_GROUP;
        case ITEM_STATIC_TEXT: return SS_LEFT | WS_GROUP;  // wrapped within its rectangle
    }
    return 0;
}

// The whole dialog: its header, then one item per template control (the
// custom row only when it is shown), laid out as the GTK form lays it out.
static int build_template(TemplateBuffer *t, const SetupDialog *dlg) {
    int custom_row = dlg->start.custom_checked;
    int count = 0;
    for (int i = 0; i < setup_dialog_item_count; i++)
        if (setup_dialog_items[i].id != IDC_MODE_CUSTOM || custom_row) count++;
    t->used = 0;
    put_dword(t, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFOREGROUND | DS_SETFONT);
    put_dword(t, 0);  // extended style
    put_word(t, static_cast<WORD>(count));
    put_word(t, 0);  // x, y: centred
    put_word(t, 0);
    put_word(t, SETUP_DIALOG_WIDTH);
    put_word(t, static_cast<WORD>(SETUP_DIALOG_HEIGHT + (custom_row ? MODE_ROW : 0)));
    put_word(t, 0);  // no menu
    put_word(t, 0);  // the standard dialog class
    put_text(t, setup_dialog_caption);
    put_word(t, static_cast<WORD>(setup_dialog_font_points));
    put_text(t, setup_dialog_font);
    int first_radio = 1;
    for (int i = 0; i < setup_dialog_item_count; i++) {
        if (setup_dialog_items[i].id == IDC_MODE_CUSTOM && !custom_row) continue;
        char caption[64];
        DialogItem item = varnDialogItemLaidOut(&setup_dialog_items[i], custom_row, dlg->start.custom_width,
                                                dlg->start.custom_height, caption, sizeof caption);
        DWORD style = WS_CHILD | WS_VISIBLE | item_style(&item, first_radio && item.kind == ITEM_RADIO_BUTTON);
        if (item.kind == ITEM_RADIO_BUTTON) first_radio = 0;
        if (item.id == IDC_MODE_DESKTOP && desktop_width <= 0) style |= WS_DISABLED;
        align_dword(t);
        put_dword(t, style);
        put_dword(t, 0);
        put_word(t, static_cast<WORD>(item.x));
        put_word(t, static_cast<WORD>(item.y));
        put_word(t, static_cast<WORD>(item.w));
        put_word(t, static_cast<WORD>(item.h));
        put_word(t, static_cast<WORD>(item.id));  // -1 is 0xFFFF, the static id
        put_word(t, 0xFFFF);
        put_word(t, item.kind == ITEM_STATIC_TEXT ? 0x0082 : 0x0080);  // the predefined static, button classes
        put_text(t, item.text);
        put_word(t, 0);  // no creation data
    }
    return t->used <= static_cast<int>(sizeof t->words / sizeof t->words[0]);
}

static int is_checked(const void *dialog, int id) {
    HWND window = static_cast<const SetupDialog *>(dialog)->window;
    return IsDlgButtonChecked(window, id) == BST_CHECKED ? 1 : 0;
}

// The dialog procedure: the start state on WM_INITDIALOG (the focus then
// goes to the first tab stop, Run); Run reads the controls into the settings
// and ends the dialog with 1; the cancel id (Exit, Escape, the close box)
// and a raised quit counter end it with 0; every other command does nothing.
static INT_PTR CALLBACK varnSetupDlgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    SetupDialog *dlg = reinterpret_cast<SetupDialog *>(GetWindowLongPtrA(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            dlg = reinterpret_cast<SetupDialog *>(lparam);
            dlg->window = window;
            SetWindowLongPtrA(window, DWLP_USER, lparam);
            for (int i = 0; i < setup_dialog_item_count; i++) {
                int id = setup_dialog_items[i].id;
                if (id != IDC_STATIC && varnDialogStartChecked(&dlg->start, id)) CheckDlgButton(window, id, BST_CHECKED);
            }
            SetTimer(window, QUIT_POLL_TIMER, QUIT_POLL_MS, nullptr);
            SetForegroundWindow(window);
            return TRUE;
        case WM_TIMER:
            if (wparam == QUIT_POLL_TIMER && quit_requested.load() != 0) EndDialog(window, DIALOG_EXIT);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDC_CANCEL) {
                EndDialog(window, DIALOG_EXIT);
            } else if (LOWORD(wparam) == IDC_RUN && dlg) {
                DialogControls controls;
                varnDialogReadControls(is_checked, dlg, dlg->start.custom_width, dlg->start.custom_height, &controls);
                varnSettingsFromControls(&controls);
                EndDialog(window, DIALOG_RUN);
            }
            return TRUE;
        case WM_DESTROY:
            KillTimer(window, QUIT_POLL_TIMER);
            return TRUE;
        default:
            return FALSE;
    }
}

int varnRunSetupDialog(const Options *options) {
    // Dialog boxes are shown where the show will be: an offscreen or dummy
    // video driver means there is no screen to ask on.
    if (varnHeadlessVideoDriver()) return DIALOG_UNAVAILABLE;
    static TemplateBuffer buffer;
    SetupDialog dlg;
    memset(&dlg, 0, sizeof dlg);
    varnGetDialogStartState(options, &dlg.start);
    if (!build_template(&buffer, &dlg)) return DIALOG_UNAVAILABLE;
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(buffer.words),
                                             nullptr, varnSetupDlgProc, reinterpret_cast<LPARAM>(&dlg));
    if (result == -1) return DIALOG_UNAVAILABLE;
    return result == DIALOG_RUN ? DIALOG_RUN : DIALOG_EXIT;
}
