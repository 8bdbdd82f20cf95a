// Whether the test runs in a sanitizer build. AddressSanitizer's allocator
// pads every block and keeps freed ones in quarantine: peak-memory bounds are
// not checked there.
// ThreadSanitizer's build runs several times slower in several times the
// memory: tests of time and memory bounds are skipped there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

// How much longer a load may take than in a plain build before a bound on its
// time calls it stuck: AddressSanitizer's build is a Debug build that checks
// every access.
constexpr double kSanitizedSlowdown = kSanitizedBuild ? 4 : 1;
// How much more memory a load may hold there before a bound stops it as stuck.
constexpr long kSanitizedGrowth = kSanitizedBuild ? 3 : 1;

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizedBuild = true;
#else
constexpr bool kThreadSanitizedBuild = false;
#endif
