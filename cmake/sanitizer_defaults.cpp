// Run-time options of the sanitizer build, compiled into every executable of
// it (cmake/sanitize.cmake), so the program, the tests and the scripts that
// run them all behave the same without any environment. Options given in
// ASAN_OPTIONS / UBSAN_OPTIONS / LSAN_OPTIONS still override these.
//
// A report ends the process with SIGABRT (abort_on_error): the program's own
// exit codes (0, the fatal code, 2 for usage) stay unambiguous, so every
// end-to-end script reads a sanitizer report as a crash.

extern "C" {

const char *__asan_default_options() {
    // detect_stack_use_after_return stays off: it keeps fake stacks for every
    // frame, and the GL software rasteriser's deep call chains make the tests
    // several times slower for a class of fault the other checks mostly catch.
    return "abort_on_error=1:strict_string_checks=1:check_initialization_order=1:"
           "detect_invalid_pointer_pairs=0:print_summary=1";
}

const char *__ubsan_default_options() { return "abort_on_error=1:halt_on_error=1:print_stacktrace=1"; }

const char *__lsan_default_options() { return "print_suppressions=0"; }

// Leaks reported at a normal exit that are not ours. Each entry matches a
// frame anywhere in the allocation's stack.
const char *__lsan_default_suppressions() {
    return
        // Mesa (llvmpipe and the GLX/EGL loaders) keeps per-process caches,
        // compiled shader variants and its LLVM JIT state until the process
        // dies and frees none of it at exit.
        "leak:libGLX_mesa.so\n"
        "leak:libgallium\n"
        "leak:swrast_dri.so\n"
        "leak:libLLVM\n"
        "leak:libEGL_mesa.so\n"
        "leak:libglapi.so\n"
        // fontconfig, GLib and GTK hold type registrations, the font cache
        // and theme data for the process's life by design.
        "leak:libfontconfig.so\n"
        "leak:libglib-2.0.so\n"
        "leak:libgobject-2.0.so\n"
        "leak:libgtk-3.so\n"
        "leak:libgdk-3.so\n"
        // The X client library's per-display caches (locale, extensions).
        "leak:libX11.so\n"
        // SDL's video and audio back ends (dlopen'ed drivers) keep small
        // blocks after SDL_Quit.
        "leak:libSDL2-2.0.so\n"
        // dlopen itself: loader bookkeeping for every driver module.
        "leak:_dl_open\n"
        "leak:_dlerror_run\n";
}

}  // extern "C"
