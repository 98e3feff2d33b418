/*
 * Ties a plug-in's calls to the lifetime of one object. module_ marks success: it stays set only
 * when the module loaded and every callback was found, and the destructor does nothing without it.
 * Only then are OnStart and OnMenuInit called, in that order, and OnExit comes before the module
 * is unloaded.
 */
#include "host/plugin_session.h"

namespace quendrix::host {

namespace {
constexpr int kMenuTypeMain = 3;

template <typename Pointer>
bool Find(platform::ModuleHandle module, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(platform::FindProcedure(module, name));
  return pointer != nullptr;
}
}  // namespace

PlugInSession::PlugInSession(const std::string& path, std::string& error, bool& refused) {
  platform::LoadFailure failure = platform::LoadFailure::LF_NONE;
  std::string reason;
  module_ = platform::LoadPlugInModule(path, failure, reason);
  refused = failure == platform::LoadFailure::LF_REFUSED;
  if (module_ == nullptr) {
    error = failure == platform::LoadFailure::LF_REFUSED
                ? "the plug-in " + path + " refused to load (" + reason +
                      "): its host does not offer what it needs"
                : "cannot load the plug-in " + path + ": " + reason;
    return;
  }
  if (!FindCallbacks(path, error)) {
    // Unloaded and cleared here, so the destructor does not call OnExit on a plug-in that was
    // never started.
    platform::UnloadPlugInModule(module_);
    module_ = nullptr;
    return;
  }
  callbacks_.OnStart();
  menu_ = platform::CreateMenuHandle();
  callbacks_.OnMenuInit(nullptr, menu_, kMenuTypeMain);
}

bool PlugInSession::FindCallbacks(const std::string& path, std::string& error) {
  const char* missing = nullptr;
  PlugInCallbacks& c = callbacks_;
  // The lookups go on after a miss and the last one is named: without OnStart and OnExit, the
  // error says BKC_OnExit.
  if (!Find(module_, "BKC_OnStart", c.OnStart)) missing = "BKC_OnStart";
  if (!Find(module_, "BKC_OnExit", c.OnExit)) missing = "BKC_OnExit";
  if (!Find(module_, "BKC_OnMenuInit", c.OnMenuInit)) missing = "BKC_OnMenuInit";
  if (!Find(module_, "BKC_OnOpenMail", c.OnOpenMail)) missing = "BKC_OnOpenMail";
  if (!Find(module_, "BKC_OnPlugInSetup", c.OnPlugInSetup)) missing = "BKC_OnPlugInSetup";
  if (!Find(module_, "BKC_OnPlugInInfo", c.OnPlugInInfo)) missing = "BKC_OnPlugInInfo";
  if (missing == nullptr) return true;
  error = path + " is not a plug-in: it does not export " + missing;
  return false;
}

PlugInSession::~PlugInSession() {
  if (module_ == nullptr) return;
  callbacks_.OnExit();
  platform::UnloadPlugInModule(module_);
  // Destroyed last, so the menu still exists during OnExit and unloading.
  platform::DestroyMenuHandle(menu_);
}

}  // namespace quendrix::host
