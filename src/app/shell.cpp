// The quit counter, the overlay switches and the end-of-soundtrack handler.
#include "app/shell.h"

std::atomic<int> quit_requested{0};
int show_stats = 0;
int show_messages = 0;

signed char show_music_end(SoundStream *, void *, int, void *) {
    quit_requested++;
    return 1;
}
