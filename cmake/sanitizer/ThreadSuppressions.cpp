// The race detector sees only what is compiled with it. In libraries that are not (OpenSSL, libcurl,
// cpp-httplib, GLib, fontconfig, Mesa's software renderer under the window tests' X server) their
// own locks and atomics are invisible to it, so what it sees of their memory and lock calls is
// mostly false. Only those calls, made from inside such a library, are left out; an access made by
// our code is still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "called_from_lib:libcrypto.so\n"
           "called_from_lib:libssl.so\n"
           "called_from_lib:libcurl.so\n"
           "called_from_lib:libcpp-httplib.so\n"
           "called_from_lib:libfontconfig.so\n"
           "called_from_lib:libglib-2.0.so\n"
           // Loaded and unloaded by GL at run time, which called_from_lib cannot follow: its races
           // are named instead (both sides inside it; our frames only call GTK that draws).
           "race:swrast_dri.so\n";
}
