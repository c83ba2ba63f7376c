// Built-in models: the meshes of the logo and the eleven chrome hall parts.
// (builtin_models.cpp; the arrays of model_data.h come from tools/models.)
//
// Each wrapper builds its model's mesh from the constant arrays of
// model_data.h (no colours, no neighbours; the mesh keeps pointers into the
// constant data), stores it in the model's global and returns it. The loader
// builds them with RF_FLAT: flat-shaded immediate-mode lists. The globals are
// null until their wrapper has run and are never changed afterwards.
#pragma once

struct Mesh;
struct ModelData;

extern Mesh *mesh_logo;
extern Mesh *mesh_chrome_1, *mesh_chrome_2, *mesh_chrome_3, *mesh_chrome_4, *mesh_chrome_5,
    *mesh_chrome_6, *mesh_chrome_7, *mesh_chrome_8, *mesh_chrome_9, *mesh_chrome_10,
    *mesh_chrome_11;

// Builds a mesh from one model's arrays and stores it in *global (when given).
Mesh *varnModelMesh(const ModelData *model, Mesh **global, int flags);

Mesh *varnMeshLogo(int flags);
// part 1..11: mesh_chrome_<part>.
Mesh *varnMeshChrome(int part, int flags);
