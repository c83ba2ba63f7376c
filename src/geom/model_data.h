// Built-in model data: constant arrays compiled into the program.
//
// Twelve models (the logo and the eleven parts of the chrome hall) and two
// vertex-only sets in the hall's frame (z up). The arrays are generated at
// build time by tools/models and never change; meshes keep pointers to them.
//
// Invariants: indices are in range and wind counter-clockwise seen from
// outside; every model but the band arcs (chrome_9, a single sheet) is a
// closed solid. The logo lies in the x-y plane facing +z within
// x -0.5..0.5, y -0.16..0.16, z -0.03..0.03 and has no texture coordinates.
// The hall parts' texture coordinates wrap once around the z axis (u = 0 and
// 1 on the negative x axis, v rising with height); the screen panel
// (chrome_6, one box of 8 vertices) instead maps one whole picture onto each
// broad face, v = 0 at its bottom edge. chrome_glow_verts are copies of
// vertices of chrome_8: 16 each at (radius 14.62, height -1.01),
// (17.5, 1.48) and (17.89, 7.87), in that order.
#pragma once

struct ModelData {
    const char *name;
    int vertex_count;
    int face_count;          // 0 for the vertex-only sets
    const float *vertices;   // x, y, z per vertex
    const float *texcoords;  // u, v, w per vertex (w = 0), or null
    const int *indices;      // three per triangle, counter-clockwise; null when face_count is 0
};

extern const ModelData model_logo;
extern const ModelData model_chrome_1, model_chrome_2, model_chrome_3, model_chrome_4, model_chrome_5,
    model_chrome_6, model_chrome_7, model_chrome_8, model_chrome_9, model_chrome_10, model_chrome_11;
extern const ModelData chrome_satellite_verts;  // 251 positions spread over the hall
extern const ModelData chrome_glow_verts;       // 48 vertices of model_chrome_8

// The eleven hall parts in order 1..11.
extern const ModelData *const chrome_models[11];
