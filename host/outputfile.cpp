#include "host/outputfile.h"

namespace quendrix::host {

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& reason) {
  OutputStream output;
  return output.Open(path, reason) && output.Write(bytes, reason) && output.Finish(reason);
}

}  // namespace quendrix::host
