// The grown point cloud and its two nearest-point searches.
#include "show/assets_cloud.h"

#include <climits>
#include <cmath>

#include "core/arena.h"
#include "core/random.h"
#include "core/vecmath.h"

// Walkers start this far from the origin.
static const float spawn_distance = 12.0f;
// Loading steps while growing: one per this many points.
enum { CLOUD_STEP_POINTS = 2048 };

int cloud_find_linear(const float (*points)[3], int limit, const float w[3]) {
    for (int i = 0; i < limit; i++)
        if (cloud_hits(w, points[i])) return i;
    return -1;
}

// --- the grid ----------------------------------------------------------------

static const float grid_half = CLOUD_GRID_CELLS * CLOUD_HIT_RADIUS / 2;

// Cell of one coordinate, points outside the grid clamped into its border cells.
static int grid_cell(float v) {
    const float f = floorf((v + grid_half) / CLOUD_HIT_RADIUS);
    if (!(f >= 0)) return 0;
    if (f >= CLOUD_GRID_CELLS - 1) return CLOUD_GRID_CELLS - 1;
    return static_cast<int>(f);
}

static int grid_index(int x, int y, int z) { return (z * CLOUD_GRID_CELLS + y) * CLOUD_GRID_CELLS + x; }

void cloud_grid_init(CloudGrid *grid, int capacity) {
    const unsigned cells = CLOUD_GRID_CELLS * CLOUD_GRID_CELLS * CLOUD_GRID_CELLS;
    grid->head = static_cast<int *>(tempmalloc(cells * sizeof(int)));
    grid->tail = static_cast<int *>(tempmalloc(cells * sizeof(int)));
    grid->next = static_cast<int *>(tempmalloc(static_cast<unsigned>(capacity) * sizeof(int)));
    for (unsigned i = 0; i < cells; i++) grid->head[i] = -1;
    grid->count = 0;
}

void cloud_grid_fill(CloudGrid *grid, const float (*points)[3], int limit) {
    for (int i = grid->count; i < limit; i++) {
        const int cell = grid_index(grid_cell(points[i][0]), grid_cell(points[i][1]), grid_cell(points[i][2]));
        grid->next[i] = -1;
        if (grid->head[cell] < 0)
            grid->head[cell] = i;
        else
            grid->next[grid->tail[cell]] = i;
        grid->tail[cell] = i;
    }
    if (limit > grid->count) grid->count = limit;
}

int cloud_find_grid(const CloudGrid *grid, const float (*points)[3], const float w[3]) {
    // The cells a hit can lie in, widened a little so that no rounding in the
    // hit test can reach past them.
    const float reach = CLOUD_HIT_RADIUS * 1.01f;
    int lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
        lo[a] = grid_cell(w[a] - reach);
        hi[a] = grid_cell(w[a] + reach);
    }
    // Each cell lists its points in index order: its first hit is its
    // smallest, and a cell is left as soon as its indices pass the best so far.
    int best = INT_MAX;
    for (int z = lo[2]; z <= hi[2]; z++)
        for (int y = lo[1]; y <= hi[1]; y++)
            for (int x = lo[0]; x <= hi[0]; x++)
                for (int i = grid->head[grid_index(x, y, z)]; i >= 0 && i < best; i = grid->next[i])
                    if (cloud_hits(w, points[i])) {
                        best = i;
                        break;
                    }
    return best == INT_MAX ? -1 : best;
}

// --- growth --------------------------------------------------------------------

// A new walker 12 units out in a random direction, heading for the origin.
static void spawn_walker(Vec3 *w, Vec3 *heading) {
    const float r1 = varnRandomFloat(), r2 = varnRandomFloat();
    const float r3 = varnRandomFloat(), r4 = varnRandomFloat();
    const float r5 = varnRandomFloat(), r6 = varnRandomFloat();
    varnVec3Set(w, r1 - r2, r3 - r4, r5 - r6);
    varnVec3Normalize(w);
    w->x *= spawn_distance;
    w->y *= spawn_distance;
    w->z *= spawn_distance;
    varnVec3Set(heading, -w->x, -w->y, -w->z);
    varnVec3Normalize(heading);
}

// One step: move, then let the heading wander (a random pair per component)
// and bend back towards the origin.
static void walk(Vec3 *w, Vec3 *h) {
    w->x += CLOUD_STEP * h->x;
    w->y += CLOUD_STEP * h->y;
    w->z += CLOUD_STEP * h->z;
    float *hc[3] = {&h->x, &h->y, &h->z};
    const float wc[3] = {w->x, w->y, w->z};
    for (int a = 0; a < 3; a++) {
        const float ra = varnRandomFloat(), rb = varnRandomFloat();
        *hc[a] = 0.6f * *hc[a] + 0.4f * (ra - rb) - 0.01f * wc[a];
    }
    varnVec3Normalize(h);
}

struct Growth {
    float (*points)[3];
    int capacity;
    int count;
    void (*step)();
};

// Appends one point while room remains.
static void append(Growth *g, float x, float y, float z) {
    if (g->count >= g->capacity) return;
    g->points[g->count][0] = x;
    g->points[g->count][1] = y;
    g->points[g->count][2] = z;
    g->count++;
    if (g->count % CLOUD_STEP_POINTS == 0 && g->step) g->step();
}

int cloud_grow(float (*points)[3], int capacity, CloudSearch search, void (*step)()) {
    void *mark = tempmalloc(0);
    Growth g = {points, capacity, 0, step};
    CloudGrid grid;
    if (search == CLOUD_SEARCH_GRID) cloud_grid_init(&grid, capacity);

    append(&g, 0, 0, 0);
    int limit = 1;  // the points walkers test against
    Vec3 w, h;
    spawn_walker(&w, &h);
    while (g.count < capacity) {
        const float wp[3] = {w.x, w.y, w.z};
        int hit;
        if (search == CLOUD_SEARCH_GRID) {
            cloud_grid_fill(&grid, points, limit);
            hit = cloud_find_grid(&grid, points, wp);
        } else {
            hit = cloud_find_linear(points, limit, wp);
        }
        if (hit >= 0) {
            // Seven points joining the walker to the point it hit.
            const float c[3] = {points[hit][0], points[hit][1], points[hit][2]};
            for (int k = 1; k <= 7; k++) {
                const float f = k / 8.0f;
                append(&g, w.x * f + c[0] * (1 - f), w.y * f + c[1] * (1 - f), w.z * f + c[2] * (1 - f));
            }
            spawn_walker(&w, &h);
            limit = g.count;
        } else {
            walk(&w, &h);
        }
        append(&g, w.x, w.y, w.z);
    }
    tmpfree(mark);
    return g.count;
}
