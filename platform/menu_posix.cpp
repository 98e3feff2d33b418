#include <vector>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {
// POSIX has no menus; a list of items is what a menu is to the host.
struct Menu {
  std::vector<MenuItem> items;
};
}  // namespace

MenuHandle CreateMenuHandle() {
  return new Menu;
}

void DestroyMenuHandle(MenuHandle menu) {
  delete static_cast<Menu*>(menu);
}

bool AppendMenuString(MenuHandle menu, std::uint32_t flags, std::uintptr_t id,
                      const std::string& ansi_text) {
  if (menu == nullptr) return false;
  static_cast<Menu*>(menu)->items.push_back(MenuItem{id, flags, ansi_text});
  return true;
}

std::vector<MenuItem> ListMenuItems(MenuHandle menu) {
  if (menu == nullptr) return {};
  return static_cast<Menu*>(menu)->items;
}

}  // namespace quendrix::platform
