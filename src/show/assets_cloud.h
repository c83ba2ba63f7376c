// The grown point cloud: random walkers that stick to what has grown so far.
//
// The cloud starts with the origin. A walker starts 12 units out in a random
// direction, heading for the origin, and takes steps of 0.075 with a heading
// that wanders and is pulled back towards the origin. Every position it
// passes is appended to the cloud. When it comes within 0.6 (eight steps) of
// a point fixed so far (the first such point in index order), seven points
// joining it to that point are appended, a new walker starts, and the
// points appended up to then become the ones later walkers test against.
// Growth stops at the capacity; every random value comes from the shared
// generator, so a fixed random_seed gives the same cloud every time.
//
// The nearest-point search has two forms that return the same point: the
// plain linear test, and a uniform grid of cubes one hit radius wide.
#pragma once

// Hit radius: eight walker steps.
#define CLOUD_STEP 0.075f
#define CLOUD_HIT_RADIUS (8 * CLOUD_STEP)

enum CloudSearch { CLOUD_SEARCH_LINEAR, CLOUD_SEARCH_GRID };

// Grows a cloud of exactly `capacity` points into `points` from the current
// random_seed, calling `step` (when given) whenever the count reaches a
// multiple of 2048. Returns the count (= capacity). Scratch memory for the
// grid comes from the temporary arena and is released before returning.
int cloud_grow(float (*points)[3], int capacity, CloudSearch search, void (*step)());

// 1 when walker position w hits cloud point c (|w - c| <= CLOUD_HIT_RADIUS).
inline int cloud_hits(const float w[3], const float c[3]) {
    const float dx = w[0] - c[0], dy = w[1] - c[1], dz = w[2] - c[2];
    return dx * dx + dy * dy + dz * dz <= CLOUD_HIT_RADIUS * CLOUD_HIT_RADIUS;
}

// The plain search: index of the first of points[0 .. limit-1] that w hits, or -1.
int cloud_find_linear(const float (*points)[3], int limit, const float w[3]);

// The grid search. The grid covers a cube of CLOUD_GRID_CELLS cells of
// CLOUD_HIT_RADIUS on a side around the origin; points beyond it are kept in
// the border cells, so every point is found wherever it lies.
enum { CLOUD_GRID_CELLS = 56 };

struct CloudGrid {
    int *head;  // first point of each cell, -1 when empty
    int *tail;  // last point of each cell
    int *next;  // next point of the same cell, in index order; -1 at the end
    int count;  // points[0 .. count-1] are in the grid
};

// A grid for up to `capacity` points, from the temporary arena (the caller
// releases it with tmpfree).
void cloud_grid_init(CloudGrid *grid, int capacity);
// Adds points[grid->count .. limit-1] to the grid.
void cloud_grid_fill(CloudGrid *grid, const float (*points)[3], int limit);
// Index of the first grid point (in index order) that w hits, or -1.
int cloud_find_grid(const CloudGrid *grid, const float (*points)[3], const float w[3]);
