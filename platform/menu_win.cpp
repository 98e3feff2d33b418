/*
 * Keeps each menu as a Win32 popup menu behind an opaque handle; items are appended as ANSI
 * strings and read back from the menu itself, so no second list has to be kept in step.
 */
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace quendrix::platform {

MenuHandle CreateMenuHandle() {
  return reinterpret_cast<MenuHandle>(CreatePopupMenu());
}

void DestroyMenuHandle(MenuHandle menu) {
  if (menu != nullptr) DestroyMenu(static_cast<HMENU>(menu));
}

bool AppendMenuString(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                      const std::string& ansi_text) {
  return AppendMenuA(static_cast<HMENU>(menu), MF_STRING | flags, static_cast<UINT_PTR>(id),
                     ansi_text.c_str()) != FALSE;
}

std::vector<MenuItem> ListMenuItems(MenuHandle menu) {
  std::vector<MenuItem> items;
  const HMENU handle = static_cast<HMENU>(menu);
  // A failed count is -1, so the loop never runs and the list comes back empty.
  const int count = GetMenuItemCount(handle);
  for (int i = 0; i < count; ++i) {
    // Room for 255 bytes and the terminator; a longer item text is cut to fit.
    char text[256] = {};
    const int length =
        GetMenuStringA(handle, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    MenuItem item;
    item.id = GetMenuItemID(handle, i);
    item.flags = GetMenuState(handle, static_cast<UINT>(i), MF_BYPOSITION);
    item.text.assign(text, static_cast<std::size_t>(length > 0 ? length : 0));
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quendrix::platform
