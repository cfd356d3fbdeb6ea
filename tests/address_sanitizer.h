#pragma once
// Whether this test program was built with the address sanitizer, whose
// shadow memory takes terabytes of address space: a process of such a
// build cannot run under an address-space limit, so tests that set one
// leave those cases out there.
#if defined(__SANITIZE_ADDRESS__)
#define NIWELAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIWELAK_UNDER_ASAN 1
#endif
#endif

namespace niwelak::testing {
#ifdef NIWELAK_UNDER_ASAN
inline constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
inline constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif
}  // namespace niwelak::testing
