// The party logo as a solid: TARN over FEST in a blocky rounded face, with a
// five-pointed star over the year 05 beside them, extruded along z.
//
// The logo lies in the x-y plane and faces +z: it spans exactly
// x -0.5..0.5, y -0.16..0.16, z -0.03..0.03. It is closed (every edge is
// shared by two triangles) and has no texture coordinates.
#pragma once

#include "model_mesh.h"

ModelMesh build_logo();
