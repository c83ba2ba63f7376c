// Built-in model data: constant arrays compiled into the program.
//
// Twelve models (the logo and the eleven parts of the chrome hall) and two
// vertex-only sets in the hall's frame (z up). The arrays are generated at
// build time by tools/models and never change; meshes keep pointers to them.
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
