// What the leak checker of sanitizer builds may ignore, and what it needs to tell whose leak it is.
//
// Fontconfig keeps its configuration and pattern caches for the life of the process (pango's
// default font map holds them and is never released). Mesa's GL stack, which GTK loads for its
// renderer, keeps allocations of its own past the display's end; which ones depends on the machine
// (the driver chosen, the processor's features). Only allocations made inside those libraries are
// exempted; our own code is still checked.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:/dri/\n"
           "leak:libLLVM-\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libvulkan\n";
}

// A library unloaded before the leak check cannot be named: its leaks show as "<unknown module>",
// which no suppression can match, and they fail the process. GTK unloads the GL driver when a display
// closes (and when one GL interface fails and it tries the next), so in sanitized programs nothing is
// ever unloaded: every library stays mapped until the process ends and its finalisers run at exit.
// The executable exports this definition (see cmake/Project.cmake), so the libraries' own calls reach it.
extern "C" __attribute__((visibility("default"), used)) int dlclose(void*) { return 0; }
