// The font libraries keep process-wide caches (fontconfig's configuration and pattern
// caches) that are never freed; the leak checker of sanitizer builds is told to ignore
// allocations made inside fontconfig only, so that leaks of our own stay visible.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
