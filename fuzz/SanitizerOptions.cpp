// AddressSanitizer's defaults for every fuzz target (ASAN_OPTIONS still
// overrides them). Freed memory waits in a quarantine of 16 MB before it is
// handed out again, not the default 256 MB: a use after free within one input
// is still caught, since even an input expanded to a megabyte frees far less
// while it runs, and a run stays at about 100 MB instead of 500 MB, which
// matters with two long runs on a shared machine.

extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=16";
}
