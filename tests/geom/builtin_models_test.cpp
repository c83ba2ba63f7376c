// Meshes of the built-in models: the wrapper over a model's constant arrays.
#include <gtest/gtest.h>

#include "geom/builtin_models.h"
#include "geom/geom_gl.h"
#include "geom/mesh.h"
#include "geom/model_data.h"

namespace {

// A small wedge: five vertices, four triangles, with texture coordinates.
const float wedge_vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
// Each vertex has three floats, the same stride as the positions, so vertex 3 finds its
// coordinates at offset 9: 0.5, 0.5, 0.
const float wedge_texcoords[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1, 1, 0};
const int wedge_indices[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 4};
// The counts must agree with the arrays: 15 floats make 5 vertices, and 12 indices make 4
// triangles with 4 as the highest index.
const ModelData wedge = {"wedge", 5, 4, wedge_vertices, wedge_texcoords, wedge_indices};
// Same geometry with a null coordinate array; no flag asks for generated ones, so the mesh must
// end up with null too.
const ModelData bare_wedge = {"bare wedge", 5, 4, wedge_vertices, nullptr, wedge_indices};

using BuiltinModels = GeomGL;

TEST_F(BuiltinModels, WrapperBuildsFromTheConstantArraysAndStoresTheGlobal) {
    struct {
        const ModelData *model;
        int flags;
    } cases[] = {{&wedge, RF_FLAT}, {&bare_wedge, RF_FLAT}, {&wedge, 0}};
    for (const auto &c : cases) {
        // Starts as null so that the comparison with the returned mesh can only hold if the
        // wrapper stored it.
        Mesh *global = nullptr;
        Mesh *mesh = varnModelMesh(c.model, &global, c.flags);
        EXPECT_EQ(global, mesh) << c.model->name;
        EXPECT_EQ(mesh->vertex_count, 5) << c.model->name;
        EXPECT_EQ(mesh->face_count, 4) << c.model->name;
        // Compares addresses, not contents: the mesh refers to the constant arrays themselves, so
        // those must outlive it.
        EXPECT_EQ(mesh->vertices, wedge_vertices) << c.model->name;
        EXPECT_EQ(mesh->indices, wedge_indices) << c.model->name;
        EXPECT_EQ(mesh->texcoords, c.model->texcoords) << c.model->name;
        EXPECT_EQ(mesh->colours, nullptr) << c.model->name;
        std::vector<FbPolygon> polys = capture_feedback([&] {
            // With culling on, triangles turned away from the view would be dropped and the count
            // of four would depend on the winding.
            glDisable(GL_CULL_FACE);
            glCallList(mesh->list);
        });
        EXPECT_EQ(polys.size(), 4u) << c.model->name;
    }
}

TEST_F(BuiltinModels, EachWrapperFillsItsOwnGlobal) {
    // The models' own geometry is equivalent to, not a copy of, the show's;
    // the meshes take their counts from the model records.
    struct {
        int part;
        Mesh **global;
    } parts[] = {
        {1, &mesh_chrome_1}, {2, &mesh_chrome_2}, {3, &mesh_chrome_3}, {4, &mesh_chrome_4},
        {5, &mesh_chrome_5}, {6, &mesh_chrome_6}, {7, &mesh_chrome_7}, {8, &mesh_chrome_8},
        {9, &mesh_chrome_9}, {10, &mesh_chrome_10}, {11, &mesh_chrome_11},
    };
    for (const auto &p : parts) {
        Mesh *mesh = varnMeshChrome(p.part, RF_FLAT);
        EXPECT_EQ(*p.global, mesh) << "part " << p.part;
        // Parts count from 1 and the table from 0, so part 11 reads chrome_models[10].
        EXPECT_EQ(mesh->vertices, chrome_models[p.part - 1]->vertices) << "part " << p.part;
        EXPECT_EQ(mesh->indices, chrome_models[p.part - 1]->indices) << "part " << p.part;
        EXPECT_EQ(mesh->vertex_count, chrome_models[p.part - 1]->vertex_count) << "part " << p.part;
        EXPECT_EQ(mesh->face_count, chrome_models[p.part - 1]->face_count) << "part " << p.part;
        EXPECT_NE(mesh->texcoords, nullptr) << "part " << p.part;
    }
    Mesh *logo = varnMeshLogo(RF_FLAT);
    EXPECT_EQ(mesh_logo, logo);
    EXPECT_EQ(logo->vertices, model_logo.vertices);
    EXPECT_EQ(logo->vertex_count, model_logo.vertex_count);
    EXPECT_EQ(logo->face_count, model_logo.face_count);
    // Unlike the chrome parts, the logo has no texture coordinates, and RF_FLAT does not cause any
    // to be generated.
    EXPECT_EQ(logo->texcoords, nullptr);
}

}  // namespace
