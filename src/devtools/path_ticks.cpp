// Camera-path and tick tables, written as C fragments.
#include "devtools/path_ticks.h"

#include <cerrno>
#include <cstring>

#include "core/fatal.h"
#include "devtools/output_dir.h"
#include "platform/process.h"

float camera_path[CAMERA_PATH_CAPACITY][3];
int camera_path_count = 0;
int tick_table[TICK_CAPACITY];
int tick_count = 0;

int varnRecordPathPoint(float x, float y, float z) {
    if (camera_path_count >= CAMERA_PATH_CAPACITY) return 0;
    float *p = camera_path[camera_path_count++];
    p[0] = x;
    p[1] = y;
    p[2] = z;
    return 1;
}

int varnRecordTick(int sixty_fourths) {
    if (tick_count >= TICK_CAPACITY) return 0;
    tick_table[tick_count++] = sixty_fourths;
    return 1;
}

void varnFormatPath(FILE *out) {
    fprintf(out, "static Splinept camera[]={\n");
    for (int i = 0; i < camera_path_count; i++)
        fprintf(out, "  {%i, %15.7f, %15.7f, %15.7f},\n", i, camera_path[i][0], camera_path[i][1],
                camera_path[i][2]);
    fprintf(out, "};\n");
}

void varnFormatTicks(FILE *out) {
    fprintf(out, "static int ticktable[]={\n");
    // The pattern by an arithmetic shift, the sixty-fourth by the C remainder.
    for (int i = 0; i < tick_count; i++) fprintf(out, " 64*%i + %i,\n", tick_table[i] >> 6, tick_table[i] % 64);
    fprintf(out, "};\n");
}

// Writes one fragment into the output directory; warns and returns 0 when the
// file cannot be created or written completely.
static int write_fragment(const char *name, void (*format)(FILE *)) {
    char path[4096 + 32];
    if (!varnOutputPath(path, sizeof path, name)) {
        varnWarnf("cannot write %s: the directory name is too long", name);
        return 0;
    }
    FILE *file = varnOpenFile(path, "w");
    if (!file) {
        varnWarnf("cannot create %s: %s", path, strerror(errno));
        return 0;
    }
    format(file);
    int failed = ferror(file);
    if (fclose(file) != 0) failed = 1;
    if (failed) {
        varnWarnf("cannot write %s: %s", path, strerror(errno));
        return 0;
    }
    return 1;
}

int varnWritePath() { return write_fragment("path.inc", varnFormatPath); }

int varnWriteTicks() { return write_fragment("ticks.inc", varnFormatTicks); }
