// The five app commands. They drive the mobile host's navigation bar, widgets and mirrored token;
// the desktop accepts them with their arguments, does nothing and answers null at once.
#pragma once

#include <vector>

#include "webview_shell/shell.hpp"

namespace app_lib {

std::vector<webview_shell::Command> app_commands();

}  // namespace app_lib
