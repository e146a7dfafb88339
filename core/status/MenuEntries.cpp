// SPDX-License-Identifier: MIT
#include "core/status/MenuEntries.h"

namespace vexel {

// Builds the menu's table anew on each call. Only the sixth entry's text key follows windowShown;
// its command stays ShowHideWindow, so the command alone does not tell hiding from showing.
std::array<MenuEntry, 8> menuEntries(bool windowShown) {
    return {{
        {"menu_downloads", MenuCommand::ShowDownloads},
        {"add_download", MenuCommand::AddDownload},
        {"open_folder", MenuCommand::OpenFolder},
        {"resource_nav", MenuCommand::ResourceNav},
        {"config", MenuCommand::Config},
        {windowShown ? "hide_widget" : "show_widget", MenuCommand::ShowHideWindow},
        {"use_tips", MenuCommand::UseTips},
        {"exit", MenuCommand::Exit},
    }};
}

}  // namespace vexel
