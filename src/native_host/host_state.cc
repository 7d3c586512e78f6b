#include "native_host/host_state.h"

#include <new>

namespace native_host {

NativeHost host;

void resetHostState() {
  // Rebuilt in place: the state is too large to copy through the stack.
  host.~NativeHost();
  new (&host) NativeHost();
}

}  // namespace native_host
