/*
 * Decides whether a window may run a command, from a fixed list of services and their commands. On
 * first use the list is flattened into a map from ids such as "plugin:fs|read_file" to grant
 * entries, and later calls share that one table. A check looks up the id, then needs a single
 * entry that fits both the caller's execution context and its window label. Whatever is not listed
 * is refused.
 */
#include "context/permissions.hpp"

#include "context/wildcard.hpp"

#include <array>
#include <initializer_list>
#include <utility>

namespace context {
namespace {

// These names are separate from the grants below: "log" and "os" appear here but have no commands
// in kGranted, so allows refuses their commands. The array size must be kept equal to the number
// of names, since a larger one would add empty names at the end.
constexpr std::array<std::string_view, 18> kManifests = {
    "core",          "core:app",     "core:event",  "core:image", "core:menu",  "core:path",
    "core:resources", "core:tray",   "core:webview", "core:window", "dialog",   "fs",
    "log",           "os",           "process",     "shell",      "sql",        "updater"};

// The service name is the bare one used in command ids, so it is "app" here where the manifest
// list says "core:app".
struct ServiceGrants {
  std::string_view service;
  std::initializer_list<std::string_view> commands;
};

// The shell's default sets for its built-in services, then what the program adds for its own pages.
const ServiceGrants kGranted[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "version", "shell_version"}},
    {"dialog", {"open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read", "read_dir",
      "read_file", "read_text_file", "read_text_file_lines", "read_text_file_lines_next", "remove", "rename",
      "seek", "stat", "truncate", "unwatch", "watch", "write", "write_file", "write_text_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"sql", {"close", "execute", "load", "select"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
      "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
      "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
      "is_minimizable", "is_minimized", "is_resizable", "is_visible", "minimize", "monitor_from_point",
      "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "start_dragging",
      "theme", "title", "toggle_maximize"}},
};

}  // namespace

// The table is built once, on the first call, and the language makes that initialization safe
// between threads. The returned reference stays valid until the program's static objects are
// destroyed.
const PermissionTable& PermissionTable::standard() {
  static const PermissionTable table = [] {
    PermissionTable built;
    for (const auto& [service, commands] : kGranted)
      for (std::string_view command : commands) {
        std::string id = "plugin:" + std::string(service) + "|" + std::string(command);
        // Each command gets one entry: local context, window "main". Assignment replaces, so a
        // command listed twice would still end up with a single entry.
        built.grants_[std::move(id)] = {GrantEntry{ExecutionContext::local, {"main"}, {}}};
      }
    return built;
  }();
  return table;
}

std::span<const std::string_view> PermissionTable::manifests() const { return kManifests; }

// Returns null for an unknown id. Otherwise the pointer leads into the table itself and must not
// be used after the table is gone.
const std::vector<GrantEntry>* PermissionTable::find(std::string_view command_id) const {
  auto it = grants_.find(std::string(command_id));
  return it == grants_.end() ? nullptr : &it->second;
}

std::vector<std::string> PermissionTable::command_ids() const {
  std::vector<std::string> ids;
  for (const auto& [id, entries] : grants_) ids.push_back(id);
  return ids;
}

// With the standard table, "plugin:fs|read_file" passes for a local caller labelled "main", and
// fails for another label or another context.
bool PermissionTable::allows(std::string_view command_id, const Caller& caller) const {
  const auto* entries = find(command_id);
  if (!entries) return false;
  for (const GrantEntry& entry : *entries) {
    // Context and label have to match within the same entry; a context from one entry and a window
    // from another do not add up to a grant.
    if (entry.context != caller.context) continue;
    for (std::string_view pattern : entry.windows)
      if (wildcard_matches(pattern, caller.window_label)) return true;
  }
  return false;
}

// Only builds the text, for example "Command plugin:fs|chmod not allowed by ACL"; it does not
// consult the table.
std::string not_allowed_message(std::string_view command_id) {
  return "Command " + std::string(command_id) + " not allowed by ACL";
}

}  // namespace context
