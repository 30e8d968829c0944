// Defaults for the sanitizer builds. The real-terminal tests run the programs under
// libfaketime, which takes over clock_gettime; the allocator's timed release to the system
// calls it with its own lock held, and libfaketime's first call allocates: a deadlock. With
// the timed release off the allocator never reads the clock.
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }

// PulseAudio's client library keeps an allocation of its own to the end when it has talked to
// a running server; not the program's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpulse.so\n"; }
// Nor a note that it was left alone: the tests take any sanitizer output for a report.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
