// The six functions the host calls by name. Each catches every failure,
// std::bad_alloc included: nothing may unwind into the host.
#include <cstdint>

#include "platform/platform.h"
#include "plugin/quendrix.h"
#include "render/rendermail.h"

using quendrix::BkMenu;
using quendrix::BkWindow;

// --kill-at takes the stdcall decoration off the exported names on i686.
#if defined(_WIN32)
#define QUENDRIX_CALLBACK extern "C" __declspec(dllexport)
#else
// Default visibility keeps these names exported even when the build hides symbols by default.
#define QUENDRIX_CALLBACK extern "C" __attribute__((visibility("default")))
#endif

// StartPlugIn handles a failing dialog itself; what is caught here was thrown outside its try
// block or by its own handler.
QUENDRIX_CALLBACK int QUENDRIX_STDCALL BKC_OnStart() {
  try {
    quendrix::StartPlugIn();
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("BKC_OnStart");
  }
  return 0;
}

// ExitPlugIn clears BkSettingForm before it destroys the form, so later callbacks find no dialog.
QUENDRIX_CALLBACK int QUENDRIX_STDCALL BKC_OnExit() {
  try {
    quendrix::ExitPlugIn();
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("BKC_OnExit");
  }
  return 0;
}

QUENDRIX_CALLBACK int QUENDRIX_STDCALL BKC_OnMenuInit(BkWindow, BkMenu menu, int menu_type) {
  try {
    quendrix::InitMenu(menu, menu_type);
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("BKC_OnMenuInit");
  }
  return 0;
}

QUENDRIX_CALLBACK int QUENDRIX_STDCALL BKC_OnOpenMail(const char* mail_id) {
  try {
    // A null mail_id must become "" here, because a string_view cannot be built from a null
    // pointer.
    quendrix::OpenMail(mail_id != nullptr ? mail_id : "", &quendrix::RenderMail);
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("BKC_OnOpenMail");
  }
  return 0;
}

QUENDRIX_CALLBACK int QUENDRIX_STDCALL BKC_OnPlugInSetup(BkWindow) {
  try {
    quendrix::SetupPlugIn();
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("BKC_OnPlugInSetup");
  }
  // Unlike the other callbacks this one answers 1, also when there is no dialog or showing it
  // failed.
  return 1;
}

// No size comes with record, so it must have room for the description and its NUL from offset 240
// on.
QUENDRIX_CALLBACK int QUENDRIX_STDCALL BKC_OnPlugInInfo(char* record) {
  try {
    quendrix::WritePlugInInfo(record);
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("BKC_OnPlugInInfo");
  }
  return 0;
}
