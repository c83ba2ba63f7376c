// The compositor's globals, asked through libwayland-client.
#include <dlfcn.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "platform/video_driver.h"

namespace {

// Runs once for each global announced during the round trip in varnProbeWayland; flags are only
// ever raised, so order and repeats do not matter.
void global(void *data, wl_registry *, uint32_t, const char *interface, uint32_t) {
    WaylandOffer *offer = static_cast<WaylandOffer *>(data);
    if (strcmp(interface, "wl_seat") == 0) offer->seat = 1;
    if (strcmp(interface, "xdg_wm_base") == 0) offer->shell = 1;
    if (strcmp(interface, "zxdg_decoration_manager_v1") == 0) offer->server_decorations = 1;
    if (strcmp(interface, "wp_viewporter") == 0) offer->viewporter = 1;
    if (strcmp(interface, "zxdg_output_manager_v1") == 0) offer->xdg_output = 1;
}

// Has to exist though it does nothing: libwayland aborts on an event whose listener entry is null.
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
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, offer);
    // The compositor announces its globals before it answers the round trip, so the flags are
    // complete here. On failure reached stays 0 and varnChooseVideoDriver looks at no other flag.
    offer->reached = wl_display_roundtrip(display) >= 0;
    // The registry belongs to the connection and has to go first.
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    offer->libdecor = libdecor_loadable();
}
