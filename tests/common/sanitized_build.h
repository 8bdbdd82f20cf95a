// Whether the test runs in the AddressSanitizer build, whose allocator pads
// every block and keeps freed ones in quarantine: peak-memory bounds are not
// checked there, and the value tree's block pools are off.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
