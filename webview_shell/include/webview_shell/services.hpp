// The host services the shell offers; the host registers them in its own order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "webview_shell/shell.hpp"

namespace webview_shell::services {

// What the running instance does when a later launch hands over: the later launch's arguments
// (program path first) and working directory. Runs on the main thread.
using HandOver = std::function<void(App& app, const std::vector<std::string>& argv, const std::string& cwd)>;

// Single instance over the D-Bus session bus, named after the application's identifier. A later
// launch calls the running one and ends with status 0 before any window exists.
Service single_instance(HandOver hand_over);
// `open`: hands http, https, mailto and tel links to the desktop's default handler.
Service shell();
// The update service with its endpoint and key; its commands are not answered yet.
Service updater(const ::context::UpdaterConfig& config);
// `restart`: exit handlers first, then a new copy of the program.
Service process();
// Operating-system facts (no command of it is granted to the page).
Service os();
// File access inside the file-system scope.
Service fs();
// The desktop's open and save dialogs; picked paths join the file-system scope.
Service dialog();

// The names the single-instance service uses for `identifier`.
std::string single_instance_bus_name(std::string_view identifier);
std::string single_instance_object_path(std::string_view identifier);

}  // namespace webview_shell::services
