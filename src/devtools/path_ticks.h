// The camera-path and tick recorders and their writers.
//
// Owns two tables that stay empty in the show: camera-path points (x, y, z)
// and sync ticks (times in sixty-fourths of a pattern, a quarter beat each).
// The writers turn them into C fragments that compile back into the show:
//
//   "path.inc":  static Splinept camera[]={        "ticks.inc":  static int ticktable[]={
//                  {0,       1.5000000, ...},                     64*2 + 2,
//                };                                             };
//
// Both files go to the developer output directory (devtools/output_dir.h) and
// are replaced when they exist. A file that cannot be written is reported
// with varnWarn (naming it) and the program goes on. Main thread only.
#pragma once

#include <cstdio>

enum { CAMERA_PATH_CAPACITY = 4096, TICK_CAPACITY = 4096 };

extern float camera_path[CAMERA_PATH_CAPACITY][3];
extern int camera_path_count;
extern int tick_table[TICK_CAPACITY];
extern int tick_count;

// Appends an entry; 0 (and nothing recorded) when the table is full.
int varnRecordPathPoint(float x, float y, float z);
int varnRecordTick(int sixty_fourths);

// The fragments themselves, written to an open stream.
void varnFormatPath(FILE *out);
void varnFormatTicks(FILE *out);

// Creates or replaces "path.inc" / "ticks.inc"; 1 when written.
int varnWritePath();
int varnWriteTicks();
