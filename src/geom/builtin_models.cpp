// Meshes of the built-in models.
#include "geom/builtin_models.h"

#include "geom/mesh.h"
#include "geom/model_data.h"

// Builds the display-list meshes of the built-in models by passing each model's constant arrays to
// varnMeshBuild, with null for neighbours and colours, and records the result in the matching
// global.
Mesh *mesh_logo;
Mesh *mesh_chrome_1, *mesh_chrome_2, *mesh_chrome_3, *mesh_chrome_4, *mesh_chrome_5,
    *mesh_chrome_6, *mesh_chrome_7, *mesh_chrome_8, *mesh_chrome_9, *mesh_chrome_10,
    *mesh_chrome_11;

// Entry i belongs to chrome_models[i]: part 3 uses index 2 in both tables, so their orders must
// agree.
static Mesh **const chrome_globals[11] = {
    &mesh_chrome_1, &mesh_chrome_2, &mesh_chrome_3, &mesh_chrome_4, &mesh_chrome_5, &mesh_chrome_6,
    &mesh_chrome_7, &mesh_chrome_8, &mesh_chrome_9, &mesh_chrome_10, &mesh_chrome_11,
};

Mesh *varnModelMesh(const ModelData *model, Mesh **global, int flags) {
    Mesh *mesh = varnMeshBuild(model->indices, model->vertices, model->texcoords, nullptr, nullptr,
                               model->vertex_count, model->face_count, flags);
    if (global) *global = mesh;
    return mesh;
}

Mesh *varnMeshLogo(int flags) { return varnModelMesh(&model_logo, &mesh_logo, flags); }

Mesh *varnMeshChrome(int part, int flags) {
    return varnModelMesh(chrome_models[part - 1], chrome_globals[part - 1], flags);
}
