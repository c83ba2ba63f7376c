// The show's assets for tests and benchmarks that draw with them.
//
// varnTestLoadShowAssets opens the offscreen 640x480 context (the first
// varnTestOpenContext of a process decides the size) and runs load_assets
// once per process, from the build's data/ (entered when the working
// directory has no data/ of its own), then sets loading_done as start-up
// does, so later code draws no loading frames. Later calls do nothing.
#pragma once

void varnTestLoadShowAssets();
