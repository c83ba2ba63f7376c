#include "model_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Shortest decimal text that reads back as the same float.
std::string float_text(double value) {
    float f = (float)value;
    if (f == 0) return "0.0f";  // also folds -0 into 0
    char buf[32];
    for (int digits = 6; digits <= 9; digits++) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, (double)f);
        if (std::strtof(buf, nullptr) == f) break;
    }
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

void write_list(std::string &out, const char *type, const std::string &name, const std::vector<std::string> &items) {
    out += "const " + std::string(type) + " " + name + "[] = {";
    for (size_t i = 0; i < items.size(); i++) {
        out += (i % 12 == 0) ? "\n    " : " ";
        out += items[i] + ",";
    }
    out += "\n};\n\n";
}

void write_points(std::string &out, const std::string &name, const std::vector<Vec3d> &points) {
    std::vector<std::string> items;
    for (const Vec3d &p : points) {
        items.push_back(float_text(p.x));
        items.push_back(float_text(p.y));
        items.push_back(float_text(p.z));
    }
    write_list(out, "float", name, items);
}

struct Entry {
    std::string global, name, vertices, texcoords, indices;
    size_t vertex_count, face_count;
};

Entry write_model(std::string &out, const std::string &name, const ModelMesh &mesh) {
    Entry e = {"model_" + name, name, name + "_vertices", "nullptr", "nullptr", mesh.vertices.size(),
               mesh.indices.size() / 3};
    write_points(out, e.vertices, mesh.vertices);
    if (!mesh.texcoords.empty()) {
        e.texcoords = name + "_texcoords";
        write_points(out, e.texcoords, mesh.texcoords);
    }
    e.indices = name + "_indices";
    std::vector<std::string> items;
    for (int i : mesh.indices) items.push_back(std::to_string(i));
    write_list(out, "int", e.indices, items);
    return e;
}

Entry write_vertex_set(std::string &out, const std::string &name, const std::vector<Vec3d> &points) {
    Entry e = {name, name, name + "_data", "nullptr", "nullptr", points.size(), 0};
    write_points(out, e.vertices, points);
    return e;
}

}  // namespace

std::string model_source(const ModelMesh &logo, const Hall &hall) {
    std::string out =
        "// Built-in model data, written by tools/models/generate_models during the build.\n"
        "// Do not edit: change the generator instead.\n"
        "#include \"geom/model_data.h\"\n\n"
        "namespace {\n\n";
    std::vector<Entry> entries;
    entries.push_back(write_model(out, "logo", logo));
    for (int i = 0; i < 11; i++) entries.push_back(write_model(out, "chrome_" + std::to_string(i + 1), hall.parts[i]));
    entries.push_back(write_vertex_set(out, "chrome_satellite_verts", hall.satellites));
    entries.push_back(write_vertex_set(out, "chrome_glow_verts", hall.glow));
    out += "}  // namespace\n\n";
    for (const Entry &e : entries) {
        out += "const ModelData " + e.global + " = {\"" + e.name + "\", " + std::to_string(e.vertex_count) + ", " +
               std::to_string(e.face_count) + ", " + e.vertices + ", " + e.texcoords + ", " + e.indices + "};\n";
    }
    out += "\nconst ModelData *const chrome_models[11] = {\n";
    for (int i = 1; i <= 11; i++) out += "    &model_chrome_" + std::to_string(i) + ",\n";
    out += "};\n";
    return out;
}
