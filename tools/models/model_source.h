// Turns the generated models into the C++ source that defines the built-in
// model data declared in geom/model_data.h.
//
// The text depends only on the meshes: numbers are written in the shortest
// form that reads back as the same float, in a fixed order, so equal meshes
// give byte-identical files.
#pragma once

#include <string>

#include "hall_parts.h"
#include "model_mesh.h"

std::string model_source(const ModelMesh &logo, const Hall &hall);
