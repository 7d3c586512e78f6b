// The leak check for sanitizer builds; an empty function in every other build
// (the Windows one included: mingw has no sanitizers).

#include "platform/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KESTO_LEAK_CHECK 1
#endif
#endif

#ifdef KESTO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

void checkLeaksNow() {
#ifdef KESTO_LEAK_CHECK
  __lsan_do_leak_check();
#endif
}
