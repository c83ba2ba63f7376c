// Run-time options of the sanitizer build, compiled into every executable of
// it (cmake/sanitize.cmake), so the program, the tests and the scripts that
// run them all behave the same without any environment. Options given in
// ASAN_OPTIONS / UBSAN_OPTIONS still override these.
//
// A report ends the process with SIGABRT (abort_on_error): the program's own
// exit codes (0, the fatal code, 2 for usage) stay unambiguous, so every
// end-to-end script reads a sanitizer report as a crash.

extern "C" {

// detect_leaks=0: LeakSanitizer cannot judge these programs at exit.
// - The engine's records (textures, meshes and their arrays, point sets) are
//   made once and live until the process ends, by design; the tests make them
//   without an owner that lives that long, so every GL test "leaks" them.
// - Mesa's GL driver, loaded with dlopen behind EGL/GLX, is unloaded when SDL
//   closes the window, before the leak check runs; what it keeps for the
//   process then has no module left to match a suppression against.
// Leaks are still caught where they matter: the fuzz targets of the file
// readers run with leak detection after every input, and scripts/soak checks
// that two passes of the show end with the same resident memory.
//
// detect_stack_use_after_return stays off (GCC's default): its fake stacks
// make the software rasteriser's deep call chains several times slower.
const char *__asan_default_options() {
    return "abort_on_error=1:detect_leaks=0:strict_string_checks=1:check_initialization_order=1";
}

const char *__ubsan_default_options() { return "abort_on_error=1:halt_on_error=1:print_stacktrace=1"; }

}  // extern "C"
