// The sanitizer build's defaults for a test program (ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS
// still override them): leak checking unless the program makes a GL context, whose driver keeps
// allocations of its own to the end; the leaks accepted; stack traces for undefined behaviour.
#ifndef QM_CHECK_LEAKS
#define QM_CHECK_LEAKS 1
#endif

extern "C" {
__attribute__((used)) char const* __asan_default_options() {
    return QM_CHECK_LEAKS ? "detect_leaks=1" : "detect_leaks=0";
}

// Objects that scripts make with Factory('class') have no owner: nothing deletes them, and the
// Lua table that refers to them goes with the state. The game's scripts never call Factory; the
// binding tests do.
__attribute__((used)) char const* __lsan_default_suppressions() { return "leak:lf_Factory\n"; }

__attribute__((used)) char const* __ubsan_default_options() { return "print_stacktrace=1"; }
}
