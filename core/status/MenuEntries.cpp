// SPDX-License-Identifier: MIT
#include "core/status/MenuEntries.h"

namespace vexel {

std::array<MenuEntry, 7> menuEntries(bool windowShown) {
    return {{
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
