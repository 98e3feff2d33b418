/*
 * Fills the BeckyApi table by looking up host functions by name in the main program. Module
 * doubles as the bound mark: set before the lookups, cleared on failure, so a later Bind starts
 * over.
 */
#include "hostapi/beckyapi.h"

#include <cstring>
#include <string_view>

namespace quendrix {

CBeckyAPI BeckyApi;

namespace {

template <typename Pointer>
bool Resolve(platform::ModuleHandle module, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(platform::FindProcedure(module, name));
  return pointer != nullptr;
}

bool IsOptional(std::string_view name) {
  return name == "BKA_SetStatus" || name == "BKA_NextUnread";
}

}  // namespace

bool CBeckyAPI::Bind() {
  if (Module != nullptr) return true;
  Module = platform::MainModule();
  if (Module == nullptr) return false;
  bool all_found = true;
// After the first miss the remaining lookups are skipped, leaving those pointers as they were.
#define QUENDRIX_BKA_RESOLVE(name, result, params) \
  if (all_found && !IsOptional(#name)) all_found = Resolve(Module, #name, name);
  QUENDRIX_BKA_FUNCTIONS(QUENDRIX_BKA_RESOLVE)
#undef QUENDRIX_BKA_RESOLVE
  if (!all_found) {
    Module = nullptr;
    return false;
  }
  const bool has_set_status = Resolve(Module, "BKA_SetStatus", BKA_SetStatus);
  // A miss here just leaves the pointer null, so callers must test it.
  Resolve(Module, "BKA_NextUnread", BKA_NextUnread);
  Resolve(Module, "QUENDRIX_PicturesPlaced", QUENDRIX_PicturesPlaced);
  // Callable only because the required lookups above succeeded.
  const char* version = BKA_GetVersion();
  if (version == nullptr) version = "";
  // "2.00.05" has seven characters and sorts lower, so it passes without BKA_SetStatus; "2.00.05b"
  // has eight and needs it.
  const bool older = std::strlen(version) <= 7 &&
                     platform::AnsiCompare(version, kLowestVersionNeedingSetStatus) < 0;
  if (older || has_set_status) return true;
  Module = nullptr;
  return false;
}

}  // namespace quendrix
