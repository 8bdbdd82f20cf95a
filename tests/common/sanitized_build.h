// Whether the test runs in a sanitizer build. AddressSanitizer's allocator
// pads every block and keeps freed ones in quarantine: peak-memory bounds are
// not checked there.
// ThreadSanitizer's build runs several times slower in several times the
// memory: tests of time and memory bounds are skipped there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizedBuild = true;
#else
constexpr bool kThreadSanitizedBuild = false;
#endif
