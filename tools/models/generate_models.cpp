// generate_models OUTPUT.cpp [-v]
//
// Builds the logo and the eleven hall parts with their two vertex sets and
// writes them as constant arrays into OUTPUT.cpp (compiled into varn). With
// -v it also lists every model's counts and bounds.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "hall_parts.h"
#include "logo_lettering.h"
#include "model_source.h"

namespace {

void report(const char *name, const ModelMesh &m) {
    Vec3d lo, hi;
    mesh_bounds(m, lo, hi);
    std::printf("%-10s %5zu vertices %5zu triangles  x %7.2f..%6.2f  y %7.2f..%6.2f  z %6.2f..%6.2f\n", name,
                m.vertices.size(), m.indices.size() / 3, lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_models OUTPUT.cpp [-v]\n");
        return 2;
    }
    std::clock_t start = std::clock();
    ModelMesh logo = build_logo();
    Hall hall = build_hall();
    std::string source = model_source(logo, hall);

    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(source.data(), 1, source.size(), f) != source.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "generate_models: cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[2], "-v") == 0) {
        report("logo", logo);
        for (int i = 0; i < 11; i++) report(("chrome_" + std::to_string(i + 1)).c_str(), hall.parts[i]);
    }
    std::printf("generate_models: 12 models and 2 vertex sets in %.2f s\n",
                (double)(std::clock() - start) / CLOCKS_PER_SEC);
    return 0;
}
