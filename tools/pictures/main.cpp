// The picture generator: writes every picture of the show's data folder, or
// a contact sheet of them.
//
//   pictures <data-dir>                          paint all pictures into <data-dir>
//   pictures --timings <data-dir>                the same, with the processor time of each picture
//   pictures --contact-sheet <data-dir> <file>   labelled thumbnails of <data-dir>
//   pictures --icons <dir>                       the desktop icons, <dir>/<n>x<n>/apps/quarrymoth.png
//   pictures --windows-icon <file.ico>           the Windows program's icon, the same picture
//
// Output depends on nothing but this program: the same bytes on every run.
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "contact_sheet.h"
#include "icon.h"
#include "jpeg_file.h"
#include "picture_table.h"
#include "typeset.h"

// High enough that lettering and pixel art keep crisp edges; the show reads
// each file once at start-up, so size matters little.
static const int jpeg_quality = 92;

// Pictures are painted by this many threads, each taking the next picture
// of the table; a picture's bytes do not depend on which thread paints it.
static const int painting_threads = 2;

static std::atomic<int> next_picture{0};
static std::atomic<bool> write_failed{false};
static bool print_timings = false; // --timings: processor time of each picture

// Processor time of the calling thread, so that timings do not count time
// the thread spent waiting for a core.
static double thread_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static void paint_pictures(const std::string *dir) {
    typeset_open();
    for (int i = next_picture++; i < picture_count && !write_failed; i = next_picture++) {
        const PictureEntry &entry = picture_table[i];
        double start = thread_seconds();
        Image img = image_new(entry.width, entry.height, {0, 0, 0});
        view_set(img, (float)entry.width, (float)entry.height);
        entry.paint(img, entry.variant);
        image_clamp(img);
        if (!jpeg_write(*dir + "/" + entry.name, img, jpeg_quality)) write_failed = true;
        if (print_timings)
            std::printf("%-20s %7.1f ms\n", entry.name, (thread_seconds() - start) * 1000);
    }
    typeset_close();
}

static int write_all(const std::string &dir) {
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpu_start = std::clock();
    std::vector<std::thread> workers;
    for (int i = 0; i < painting_threads; i++) workers.emplace_back(paint_pictures, &dir);
    for (std::thread &w : workers) w.join();
    if (write_failed) return 1;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = (double)(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    std::printf("pictures: %d pictures written to %s in %.2f s (%.2f s of processor time)\n",
                picture_count, dir.c_str(), wall, cpu);
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 2 && argv[1][0] != '-') return write_all(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--timings") == 0) {
        print_timings = true;
        return write_all(argv[2]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--contact-sheet") == 0) {
        typeset_open();
        bool ok = contact_sheet_write(argv[2], argv[3]);
        typeset_close();
        if (ok) std::printf("pictures: contact sheet written to %s\n", argv[3]);
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        if (!icons_write(argv[2])) return 1;
        std::printf("pictures: %d icons written to %s\n", icon_size_count, argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--windows-icon") == 0) {
        if (!windows_icon_write(argv[2])) return 1;
        std::printf("pictures: %d sizes written to %s\n", windows_icon_size_count, argv[2]);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: pictures <data-dir>\n"
                 "       pictures --timings <data-dir>\n"
                 "       pictures --contact-sheet <data-dir> <file.jpg>\n"
                 "       pictures --icons <dir>\n"
                 "       pictures --windows-icon <file.ico>\n");
    return 2;
}
