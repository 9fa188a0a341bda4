// The race detector sees only what is compiled with it. In libraries that are not (OpenSSL, libcurl,
// cpp-httplib, GLib, fontconfig) their own locks and atomics are invisible to it, so what it sees of
// their memory calls is mostly false. Only those calls, made from inside such a library, are left
// out; an access whose stack reaches our code is still reported.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "called_from_lib:libcrypto.so\n"
           "called_from_lib:libssl.so\n"
           "called_from_lib:libcurl.so\n"
           "called_from_lib:libcpp-httplib.so\n"
           "called_from_lib:libfontconfig.so\n"
           "called_from_lib:libglib-2.0.so\n";
}
