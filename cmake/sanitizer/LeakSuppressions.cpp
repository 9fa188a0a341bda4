// Fontconfig keeps its configuration and pattern caches for the life of the process (pango's
// default font map holds them and is never released), which the leak checker of sanitizer builds
// reports at exit. Only that library's allocations are exempted; our own code is still checked.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
