// The compositor's globals and output size, asked through libwayland-client.
#include <dlfcn.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/video_driver.h"

namespace {

void output_geometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *,
                     const char *, int32_t) {}

void output_mode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t) {
    WaylandOffer *offer = static_cast<WaylandOffer *>(data);
    if (!(flags & WL_OUTPUT_MODE_CURRENT) || offer->output_width) return;
    offer->output_width = width;
    offer->output_height = height;
}

void output_done(void *, wl_output *) {}

void output_scale(void *, wl_output *, int32_t) {}

// Bound at version 2 at most: the name and description events never come.
const wl_output_listener output_listener = {output_geometry, output_mode, output_done,
                                            output_scale,    nullptr,     nullptr};

struct Probe {
    WaylandOffer *offer;
    wl_output *output;  // the first one
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version) {
    Probe *p = static_cast<Probe *>(data);
    if (strcmp(interface, "wl_seat") == 0) p->offer->seat = 1;
    if (strcmp(interface, "xdg_wm_base") == 0) p->offer->shell = 1;
    if (strcmp(interface, "zxdg_decoration_manager_v1") == 0) p->offer->server_decorations = 1;
    if (strcmp(interface, "wl_output") == 0 && !p->output) {
        p->output = static_cast<wl_output *>(
            wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2));
        wl_output_add_listener(p->output, &output_listener, p->offer);
    }
}

void global_remove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registry_listener = {global, global_remove};

int libdecor_loadable() {
    void *lib = dlopen("libdecor-0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return 0;
    dlclose(lib);
    return 1;
}

}  // namespace

void varnProbeWayland(WaylandOffer *offer) {
    *offer = WaylandOffer{};
    const char *name = getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return;
    wl_display *display = wl_display_connect(name);
    if (!display) return;
    Probe probe = {offer, nullptr};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &probe);
    offer->reached = wl_display_roundtrip(display) >= 0;
    if (probe.output) {
        wl_display_roundtrip(display);  // the output's modes
        wl_output_destroy(probe.output);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    offer->libdecor = libdecor_loadable();
}
