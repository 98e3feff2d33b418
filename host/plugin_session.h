// One plug-in in the stand-in host: loaded, started and given its menu on
// construction, stopped and unloaded on destruction.
#pragma once

#include <memory>
#include <string>

#include "hostapi/beckyapi.h"
#include "platform/platform.h"

namespace quendrix::host {

struct PlugInCallbacks {
  int(QUENDRIX_STDCALL* OnStart)() = nullptr;
  int(QUENDRIX_STDCALL* OnExit)() = nullptr;
  int(QUENDRIX_STDCALL* OnMenuInit)(BkWindow window, BkMenu menu, int menu_type) = nullptr;
  int(QUENDRIX_STDCALL* OnOpenMail)(const char* mail_id) = nullptr;
  int(QUENDRIX_STDCALL* OnPlugInSetup)(BkWindow window) = nullptr;
  int(QUENDRIX_STDCALL* OnPlugInInfo)(char* record) = nullptr;
};

class PlugInSession {
 public:
  // Loads the module and finds its six callbacks; on failure error says why
  // and Loaded() is false; refused tells that its entry point said no.
  // Loaded: BKC_OnStart, then BKC_OnMenuInit(3).
  PlugInSession(const std::string& path, std::string& error, bool& refused);
  ~PlugInSession();
  PlugInSession(const PlugInSession&) = delete;
  PlugInSession& operator=(const PlugInSession&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  const PlugInCallbacks& Callbacks() const { return callbacks_; }
  platform::MenuHandle Menu() const { return menu_; }

 private:
  bool FindCallbacks(const std::string& path, std::string& error);

  platform::ModuleHandle module_ = nullptr;
  platform::MenuHandle menu_ = nullptr;
  PlugInCallbacks callbacks_;
};

}  // namespace quendrix::host
