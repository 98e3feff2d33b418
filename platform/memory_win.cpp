#include "platform/platform.h"

namespace quendrix::platform {

// Large pages on Windows need a privilege that users do not hold, and must
// be asked for when the memory is allocated: the advice is left unused.
void AdviseLargeBuffer(void* /*data*/, std::size_t /*size*/) {}

// Without large pages a filled buffer holds only the pages it touched.
void ReleaseLargeBufferTail(void* /*data*/, std::size_t /*used*/, std::size_t /*size*/) {}

}  // namespace quendrix::platform
