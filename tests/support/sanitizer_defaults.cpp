// Defaults for the sanitizer builds. The real-terminal tests run the programs under
// libfaketime, which takes over clock_gettime; the allocator's timed release to the system
// calls it with its own lock held, and libfaketime's first call allocates: a deadlock. With
// the timed release off the allocator never reads the clock.
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }

// Third-party libraries' own allocations, kept to the end; not the program's to free, each
// matched by its library alone. PulseAudio's client library, when it has talked to a running
// server; D-Bus's, whose read buffer of the session bus connection SDL's video start opens
// lives until the library's own shutdown, which SDL does not call.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpulse.so\n"
         "leak:libdbus-1.so\n";
}
// Nor a note that it was left alone: the tests take any sanitizer output for a report.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
