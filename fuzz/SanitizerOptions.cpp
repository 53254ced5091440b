// AddressSanitizer's defaults for every fuzz target (ASAN_OPTIONS still
// overrides them). Freed memory waits in a quarantine of 16 MB before it is
// handed out again, not the default 256 MB: the last 16 MB freed stay poisoned,
// more than an ordinary input (16 KiB at most once expanded) frees while it
// runs, so a use after free within one input is still caught there, and a
// 20 s run peaks at 79-121 MB instead of 414-519 MB, which matters with two
// long runs on a shared machine.

extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
