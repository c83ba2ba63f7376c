// Cube lettering: per-cube display-list calls, or one vertex array built from
// the same transforms.
#include "show/scenes/cube_lettering.h"

#include <cmath>

#include "core/arena.h"
#include "core/vecmath.h"
#include "geom/mesh.h"
#include "gfx/render_state.h"
#include "platform/gl_api.h"

int cube_batching = 1;

namespace {

// Position, normal and texture coordinate of one vertex of the array.
struct CubeVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// a = a * b, both column-major.
void multiply(CubeTransform *a, const float b[16]) {
    float r[16];
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            float sum = 0;
            for (int k = 0; k < 4; k++) sum += a->m[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    for (int i = 0; i < 16; i++) a->m[i] = r[i];
}

// The cofactor matrix of the upper 3 x 3 part, row-major (n[row * 3 + col]):
// its inverse transpose times the determinant, here made positive. It
// carries normals like GL's inverse transpose up to a positive factor, which
// GL_NORMALIZE removes.
void normal_matrix(const float *m, float n[9]) {
    float a = m[0], b = m[4], c = m[8];
    float d = m[1], e = m[5], f = m[9];
    float g = m[2], h = m[6], i = m[10];
    n[0] = e * i - f * h, n[1] = f * g - d * i, n[2] = d * h - e * g;
    n[3] = c * h - b * i, n[4] = a * i - c * g, n[5] = b * g - a * h;
    n[6] = b * f - c * e, n[7] = c * d - a * f, n[8] = a * e - b * d;
    // A mirroring matrix (negative determinant) would turn the normals round.
    if (a * n[0] + b * n[1] + c * n[2] < 0)
        for (int k = 0; k < 9; k++) n[k] = -n[k];
}

// Appends the cube's triangles under transform t, in the order of the mesh's
// faces and corners (the order its immediate-mode list draws them).
CubeVertex *append_cube(const Mesh *cube, const CubeTransform *t, CubeVertex *out) {
    const float *m = t->m;
    float n[9];
    normal_matrix(m, n);
    for (int f = 0; f < cube->face_count; f++) {
        const MeshFace &face = cube->faces[f];
        float fx = face.normal[0], fy = face.normal[1], fz = face.normal[2];
        float nx = n[0] * fx + n[1] * fy + n[2] * fz;
        float ny = n[3] * fx + n[4] * fy + n[5] * fz;
        float nz = n[6] * fx + n[7] * fy + n[8] * fz;
        for (int k = 0; k < 3; k++) {
            int idx = face.index[k];
            const float *p = cube->vertices + 3 * idx;
            out->x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
            out->y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
            out->z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
            out->nx = nx, out->ny = ny, out->nz = nz;
            if (cube->texcoords) {
                out->u = cube->texcoords[3 * idx];
                out->v = cube->texcoords[3 * idx + 1];
            } else {
                out->u = out->v = 0;
            }
            out++;
        }
    }
    return out;
}

void draw_one_by_one(const Mesh *cube, const CubeTransform *transforms, int count, int flags) {
    for (int i = 0; i < count; i++) {
        glPushMatrix();
        glMultMatrixf(transforms[i].m);
        varnMeshDraw(cube, flags);
        glPopMatrix();
    }
}

void draw_batched(const Mesh *cube, const CubeTransform *transforms, int count, int flags) {
    void *mark = tempmalloc(0);
    int per_cube = cube->face_count * 3;
    CubeVertex *vertices =
        static_cast<CubeVertex *>(tempmalloc(sizeof(CubeVertex) * per_cube * count));
    CubeVertex *end = vertices;
    for (int i = 0; i < count; i++) end = append_cube(cube, &transforms[i], end);

    varnPushState();
    varnSetRenderFlags(flags);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    const GLsizei stride = sizeof(CubeVertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &vertices->x);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, &vertices->nx);
    glDisableClientState(GL_COLOR_ARRAY);
    // Both units get the cube's own coordinates, as the mesh's list sends them.
    const GLenum units[2] = {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB};
    for (GLenum unit : units) {
        glClientActiveTextureARB(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, &vertices->u);
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(end - vertices));
    glPopClientAttrib();
    varnPopState();

    poly_count += cube->face_count * count;
    vertex_count += cube->vertex_count * count;
    tmpfree(mark);
}

}  // namespace

void cube_identity(CubeTransform *t) {
    for (int i = 0; i < 16; i++) t->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void cube_translate(CubeTransform *t, float x, float y, float z) {
    float *m = t->m;
    for (int row = 0; row < 4; row++) m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
}

void cube_scale(CubeTransform *t, float s) {
    for (int i = 0; i < 12; i++) t->m[i] *= s;
}

void cube_rotate(CubeTransform *t, float angle_deg, float x, float y, float z) {
    float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0) return;
    x /= length, y /= length, z /= length;
    float rad = angle_deg * VARN_PI_F / 180;
    float c = std::cos(rad), s = std::sin(rad), k = 1 - c;
    const float r[16] = {
        x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
        x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
        x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
        0,                 0,                 0,                 1,
    };
    multiply(t, r);
}

void cube_lettering_draw(const Mesh *cube, const CubeTransform *transforms, int count, int flags) {
    if (count <= 0) return;
    if (cube_batching)
        draw_batched(cube, transforms, count, flags);
    else
        draw_one_by_one(cube, transforms, count, flags);
}
