// Mesh building: normals, generated coordinates and colours, display lists.
#include "geom/mesh.h"

#include <cmath>
#include <cstdlib>

#include "core/fatal.h"
#include "core/vecmath.h"
#include "gfx/loading_screen.h"
#include "gfx/render_state.h"

// The only build flags the builder reads.
static const int MESH_BUILD_FLAGS = RF_FLAT | MESH_SEAM_FIX | MESH_AUTO_COLOUR | MESH_AUTO_TEXCOORD;

// A texture coordinate that jumps by more than this along an edge has wrapped.
static const float SEAM_JUMP = 0.8f;

// Positions are packed three floats per vertex, so vertex 4 starts at float 12.
static Vec3 vertex_at(const float *vertices, int i) {
    Vec3 v = {vertices[i * 3 + 0], vertices[i * 3 + 1], vertices[i * 3 + 2]};
    return v;
}

// The corner order in tri decides which side the normal points to; swapping two indices flips it.
static Vec3 face_normal(const float *vertices, const int *tri) {
    Vec3 a = vertex_at(vertices, tri[0]);
    Vec3 b = vertex_at(vertices, tri[1]);
    Vec3 c = vertex_at(vertices, tri[2]);
    Vec3 n;
    varnTriangleNormal(&a, &b, &c, &n);
    return n;
}

float *varnSphereTexCoords(const float *normals, int count) {
    float *out = static_cast<float *>(malloc(sizeof(float) * 3 * (count > 0 ? count : 1)));
    for (int i = 0; i < count; i++) {
        const float *n = normals + i * 3;
        out[i * 3 + 0] = static_cast<float>(atan2(n[0], n[2]) / (2 * VARN_PI) + 0.5);
        out[i * 3 + 1] = n[1] * 0.5f + 0.5f;
        out[i * 3 + 2] = 0;
    }
    return out;
}

// Maps each component from -1..1 to 0..1, so a zero normal becomes mid grey (0.5, 0.5, 0.5).
float *varnNormalColours(const float *normals, int count) {
    float *out = static_cast<float *>(malloc(sizeof(float) * 3 * (count > 0 ? count : 1)));
    for (int i = 0; i < count * 3; i++) out[i] = normals[i] * 0.5f + 0.5f;
    return out;
}

void varnSeamFix(float uv[3][2]) {
    for (int axis = 0; axis < 2; axis++) {
        int jumps = 0;
        for (int e = 0; e < 3; e++)
            if (fabsf(uv[e][axis] - uv[(e + 1) % 3][axis]) > SEAM_JUMP) jumps++;
        if (!jumps) continue;
        for (int k = 0; k < 3; k++)
            if (uv[k][axis] < 1.0f - SEAM_JUMP) uv[k][axis] += 1.0f;
    }
}

void varnMeshCompileArrays(GLuint list, const float *vertices, const float *normals,
                           const float *texcoords, const float *colours, const int *indices,
                           int vertex_count, int face_count) {
    (void)vertex_count;  // glDrawElements reads only what the indices reach
    // Both pushes come before any array is enabled, so the pops can undo the client arrays as well
    // as the active texture unit.
    glPushAttrib(0xFFFFF);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
    if (texcoords) {
        // Unit 1 first, so unit 0 is the active one afterwards.
        static const GLenum units[2] = {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB};
        for (GLenum unit : units) {
            glClientActiveTextureARB(unit);
            glActiveTextureARB(unit);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, 0, texcoords);
        }
    }
    // Without a colour array the list sets no colour, and the mesh takes whatever colour is
    // current when the list is called.
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, colours);
    }

    // The list opens only now because client array calls run at once and are never compiled; the
    // draw call is all it holds.
    glNewList(list, GL_COMPILE);
    glDrawElements(GL_TRIANGLES, face_count * 3, GL_UNSIGNED_INT, indices);
    glEndList();

    // The pops follow glEndList, since a glPopAttrib inside the list would be compiled and run at
    // every draw.
    glPopClientAttrib();
    glPopAttrib();
}

// Writes every corner separately, so a vertex shared by several triangles can have a different
// normal or texture coordinate in each of them, which indexed arrays cannot express.
static void compile_immediate(const Mesh *mesh, int flags) {
    const float *v = mesh->vertices;
    glNewList(mesh->list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (int f = 0; f < mesh->face_count; f++) {
        const int *tri = mesh->faces[f].index;
        // One normal set before the three corners holds for all of them, as the corner loop then
        // sends none.
        if (flags & RF_FLAT) {
            Vec3 n = face_normal(v, tri);
            glNormal3f(n.x, n.y, n.z);
        }
        // A local copy, so the seam shift for this triangle leaves the shared array, and the
        // neighbouring triangles that read it, untouched.
        float uv[3][2];
        if (mesh->texcoords) {
            for (int k = 0; k < 3; k++) {
                uv[k][0] = mesh->texcoords[tri[k] * 3 + 0];
                uv[k][1] = mesh->texcoords[tri[k] * 3 + 1];
            }
            if (flags & MESH_SEAM_FIX) varnSeamFix(uv);
        }
        for (int k = 0; k < 3; k++) {
            int i = tri[k];
            // A mesh built for the seam fix without RF_FLAT still gets smooth shading from its
            // vertex normals.
            if (!(flags & RF_FLAT)) glNormal3fv(mesh->normals + i * 3);
            if (mesh->texcoords) {
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, uv[k][0], uv[k][1]);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, uv[k][0], uv[k][1]);
            }
            if (mesh->colours) glColor3fv(mesh->colours + i * 3);
            glVertex3fv(v + i * 3);
        }
    }
    glEnd();
    glEndList();
}

// The order matters: face normals are summed into vertex normals, these are normalised, the
// generated arrays are derived from them, and only then is the list compiled from the result.
Mesh *varnMeshBuild(const int *faces, const float *vertices, const float *texcoords,
                    const void *neighbours, const float *colours, int vertex_count, int face_count,
                    int flags) {
    flags &= MESH_BUILD_FLAGS;
    Mesh *mesh = static_cast<Mesh *>(calloc(1, sizeof(Mesh)));
    mesh->vertex_count = vertex_count;
    mesh->face_count = face_count;
    mesh->faces = static_cast<MeshFace *>(calloc(face_count > 0 ? face_count : 1, sizeof(MeshFace)));
    // The zero fill is needed because the face loop adds into this array.
    mesh->normals = static_cast<float *>(calloc(vertex_count > 0 ? vertex_count * 3 : 1, sizeof(float)));
    mesh->vertices = vertices;
    mesh->texcoords = texcoords;
    mesh->colours = colours;
    mesh->indices = faces;

    // Vertex normals: the sum of the unit normals of the faces around the
    // vertex (not weighted by area), normalised. A vertex no face uses keeps
    // a zero normal.
    for (int f = 0; f < face_count; f++) {
        const int *tri = faces + f * 3;
        MeshFace *face = mesh->faces + f;
        Vec3 n = face_normal(vertices, tri);
        for (int k = 0; k < 3; k++) {
            face->index[k] = tri[k];
            // A vertex shared by four faces collects four normals here; its length is put right in
            // the next loop.
            float *vn = mesh->normals + tri[k] * 3;
            vn[0] += n.x;
            vn[1] += n.y;
            vn[2] += n.z;
        }
        face->normal[0] = n.x;
        face->normal[1] = n.y;
        face->normal[2] = n.z;
    }
    for (int i = 0; i < vertex_count; i++) {
        float *vn = mesh->normals + i * 3;
        Vec3 n = {vn[0], vn[1], vn[2]};
        // A zero sum has no direction to normalise; it also arises when the normals of the
        // adjacent faces cancel exactly.
        if (n.x == 0 && n.y == 0 && n.z == 0) continue;
        varnVec3Normalize(&n);
        vn[0] = n.x;
        vn[1] = n.y;
        vn[2] = n.z;
    }

    // Arrays given by the caller win over the flags: generation happens only where the pointer is
    // null.
    if (!texcoords && (flags & MESH_AUTO_TEXCOORD))
        mesh->texcoords = varnSphereTexCoords(mesh->normals, vertex_count);
    if (!colours && (flags & MESH_AUTO_COLOUR))
        mesh->colours = varnNormalColours(mesh->normals, vertex_count);

    if (neighbours) varnFatal("remove neighbours, you're not using shadows you idiot!");

    mesh->list = glGenLists(1);
    // Either flag needs values per triangle corner, hence the immediate path; otherwise vertices
    // can be shared through the index array.
    if (flags & (RF_FLAT | MESH_SEAM_FIX))
        compile_immediate(mesh, flags);
    else
        varnMeshCompileArrays(mesh->list, mesh->vertices, mesh->normals, mesh->texcoords,
                              mesh->colours, mesh->indices, vertex_count, face_count);

    // Comes after the list is closed, as the loading screen's own drawing would otherwise be
    // compiled into the mesh.
    varnLoadingStep();
    return mesh;
}

void varnMeshDraw(const Mesh *mesh, int flags) {
    varnPushState();
    varnSetRenderFlags(flags);
    glCallList(mesh->list);
    // The full counts are added at every draw, so a mesh drawn twice counts twice.
    poly_count += mesh->face_count;
    vertex_count += mesh->vertex_count;
    varnPopState();
}
