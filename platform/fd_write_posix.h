// Writing through a POSIX file descriptor, for the POSIX code on both sides
// of the seam (the platform's files and the stand-in host's outputs).
#pragma once

#include <string_view>

namespace quendrix::platform {

// Writes every byte of bytes to fd, going on after a short write or an
// interrupted call; false on any other failure (errno tells why).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace quendrix::platform
