// The shell's built-in services. Only the commands the page has a use for are answered; any
// other granted command of these namespaces gets the shell's "not found" answer.
#include <glib.h>

#include <filesystem>

#include "internal.hpp"
#include "webview_shell/log.hpp"

namespace webview_shell {
namespace {

namespace fs = std::filesystem;

Result<Json> no_window() { return fail<Json>("window main not found"); }

// A window command: runs on the main thread against window `main`.
template <class Handle>
Command window_command(std::string name, Handle handle) {
  // `args::none` accepts whatever was passed and yields a placeholder `bool`, which the handler
  // ignores.
  return command<bool>(std::move(name), args::none, [handle](bool, App& app) -> Result<Json> {
    // The bridge runs these commands on a worker thread, so the window work is handed to the main
    // thread. The inner lambda may capture by reference only because this thread waits for its
    // result.
    return call_on_main_and_wait(app, [&]() -> Result<Json> {
      // Looked up when the work runs on the main thread, not when the call arrives; a null window
      // then becomes a rejection instead of a dereference.
      Window* window = app.window(kMainWindow);
      if (!window) return no_window();
      return handle(*window);
    });
  });
}

// `query` turns a `WindowState` into anything `Json` can be built from: a flag, a number or an
// object. The state is read inside the handler given to `window_command`, hence on the main
// thread.
template <class Query>
Command window_query(std::string name, Query query) {
  return window_command(std::move(name), [query](Window& window) -> Result<Json> { return Json(query(window.state())); });
}

// A window property fixed by the configuration.
Command configured(std::string name, bool ::context::WindowConfig::*flag) {
  // Reads the configuration member that `flag` points to, so it needs no main-thread hop and
  // answers even when there is no window. It reports the configured value, not the window's
  // present state.
  return command<bool>(std::move(name), args::none,
                       [flag](bool, App& app) -> Result<Json> { return Json(app.context().window->*flag); });
}

// The command names are the part after the bar in a bridge id: `plugin:window|close` finds the
// service `window`, then `close`. Renaming an entry changes what page scripts must call.
Service window_service() {
  auto act = [](void (Window::*action)()) {
    return [action](Window& window) -> Result<Json> {
      (window.*action)();
      // Null still counts as success: the bridge sends `{"ok":true,"value":null}` and the page's
      // promise resolves with null.
      return Json();
    };
  };
  // The name and value pairs become a JSON object: width 800 and height 600 give
  // `{"width":800,"height":600}`. It serves both `inner_size` and `outer_size`, so the two agree
  // for the same state.
  auto size = [](const WindowState& s) { return Json{{"width", s.width}, {"height", s.height}}; };
  auto position = [](const WindowState& s) { return Json{{"x", s.x}, {"y", s.y}}; };
  return Service{
      "window",
      {
          window_command("minimize", act(&Window::minimize)),
          window_command("toggle_maximize", act(&Window::toggle_maximize)),
          window_command("internal_toggle_maximize", act(&Window::toggle_maximize)),
          window_command("close", act(&Window::close)),
          window_command("start_dragging", act(&Window::start_dragging)),
          window_query("is_maximized", [](const WindowState& s) { return s.maximized; }),
          window_query("is_minimized", [](const WindowState& s) { return s.minimized; }),
          window_query("is_fullscreen", [](const WindowState& s) { return s.fullscreen; }),
          window_query("is_focused", [](const WindowState& s) { return s.focused; }),
          window_query("is_visible", [](const WindowState& s) { return s.visible; }),
          configured("is_decorated", &::context::WindowConfig::decorations),
          configured("is_resizable", &::context::WindowConfig::resizable),
          configured("is_maximizable", &::context::WindowConfig::maximizable),
          configured("is_minimizable", &::context::WindowConfig::minimizable),
          configured("is_closable", &::context::WindowConfig::closable),
          window_query("inner_size", size),
          window_query("outer_size", size),
          window_query("inner_position", position),
          window_query("outer_position", position),
          window_query("scale_factor", [](const WindowState& s) { return s.scale; }),
          command<bool>("title", args::none,
                        [](bool, App& app) -> Result<Json> { return Json(std::string(app.context().window->title)); }),
      },
      nullptr,
      nullptr};
}

Service webview_service() {
  return Service{"webview",
                 {command<bool>("internal_toggle_devtools", args::none, [](bool, App& app) -> Result<Json> {
                   // Developer tools stay closed in release builds.
                   if (!app.development()) return fail<Json>("developer tools are not available in this build");
                   return call_on_main_and_wait(app, [&]() -> Result<Json> {
                     Window* window = app.window(kMainWindow);
                     if (!window) return no_window();
                     window->toggle_devtools();
                     return Json();
                   });
                 })},
                 nullptr,
                 nullptr};
}

Service app_service() {
  // `value` is a function of the `App`, called on every invocation, because the services are built
  // without an `App` to read from.
  auto constant = [](std::string name, auto value) {
    return command<bool>(std::move(name), args::none, [value](bool, App& app) -> Result<Json> { return Json(value(app)); });
  };
  return Service{
      "app",
      {
          constant("name", [](App& app) { return std::string(app.context().identity->product_name); }),
          constant("version", [](App& app) { return std::string(app.context().identity->version); }),
          constant("identifier", [](App& app) { return std::string(app.context().identity->identifier); }),
          constant("shell_version", [](App&) { return std::string(WEBVIEW_SHELL_VERSION); }),
          constant("supports_multiple_windows", [](App&) { return false; }),
      },
      nullptr,
      nullptr};
}

// Where `resolve_directory` points, by the names of BRIDGE.md.
std::optional<fs::path> directory_named(std::string_view name, const ::context::AppDirectories& dirs) {
  if (name == "appConfig") return dirs.config;
  if (name == "appData") return dirs.data;
  if (name == "appLocalData") return dirs.local_data;
  if (name == "appCache") return dirs.cache;
  if (name == "appLog") return dirs.log;
  if (name == "home") return fs::path(g_get_home_dir());
  if (name == "temp") return fs::path(g_get_tmp_dir());
  if (name == "config") return fs::path(g_get_user_config_dir());
  if (name == "data") return fs::path(g_get_user_data_dir());
  if (name == "cache") return fs::path(g_get_user_cache_dir());
  const std::pair<std::string_view, GUserDirectory> kSpecial[] = {
      {"desktop", G_USER_DIRECTORY_DESKTOP},   {"document", G_USER_DIRECTORY_DOCUMENTS},
      {"download", G_USER_DIRECTORY_DOWNLOAD}, {"picture", G_USER_DIRECTORY_PICTURES}};
  for (const auto& [known, special] : kSpecial)
    if (name == known) {
      // GLib gives null for a user folder that is not configured, and a path must not be built
      // from null. The page then sees the same `unknown directory: picture` error as for an
      // unknown name.
      const char* dir = g_get_user_special_dir(special);
      return dir ? std::optional<fs::path>(dir) : std::nullopt;
    }
  return std::nullopt;
}

// Gives the whole list or an error, never part of it: one item that is not a string refuses
// everything. An empty array is valid and gives an empty vector; a null value is refused as not
// being a sequence.
Result<std::vector<std::string>> string_list(const Json& args, std::string_view key, std::string_view command_name) {
  if (!args.is_object() || !args.contains(key)) return fail<std::vector<std::string>>(args::missing(key, command_name));
  const Json& list = args[std::string(key)];
  if (!list.is_array())
    return fail<std::vector<std::string>>(args::invalid(key, command_name, "invalid type, expected a sequence"));
  std::vector<std::string> out;
  for (const Json& item : list) {
    if (!item.is_string())
      return fail<std::vector<std::string>>(args::invalid(key, command_name, "invalid type, expected a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

// `transform` is a plain function pointer, so only lambdas without captures fit. They work on the
// text alone: for `/data/a.tar.gz`, `basename` gives `a.tar.gz`, `dirname` gives `/data` and
// `extname` gives `gz`.
Command path_text(std::string name, std::string (*transform)(const fs::path&)) {
  return command<std::string>(std::move(name), [](const Json& a, std::string_view n) { return args::string(a, "path", n); },
                              [transform](std::string path, App&) -> Result<Json> { return Json(transform(path)); });
}

Service path_service() {
  struct Directory {
    std::string directory;
    std::optional<std::string> path;
  };
  return Service{
      "path",
      {
          command<Directory>(
              "resolve_directory",
              [](const Json& a, std::string_view n) -> Result<Directory> {
                auto directory = args::string(a, "directory", n);
                if (!directory) return fail<Directory>(directory.error());
                auto path = args::optional_string(a, "path", n);
                if (!path) return fail<Directory>(path.error());
                return Directory{*directory, *path};
              },
              [](Directory d, App& app) -> Result<Json> {
                auto dir = directory_named(d.directory, app.directories());
                if (!dir) return fail<Json>("unknown directory: " + d.directory);
                // Normalising is textual: it folds `.` and `..` without following links, so the
                // result need not exist. Base `/home/u` with `notes/../a.txt` gives
                // `/home/u/a.txt`.
                return Json(((d.path ? *dir / *d.path : *dir).lexically_normal()).string());
              }),
          command<std::vector<std::string>>(
              "join", [](const Json& a, std::string_view n) { return string_list(a, "paths", n); },
              [](std::vector<std::string> parts, App&) -> Result<Json> {
                fs::path joined;
                // `/=` adds a separator between parts, but an absolute part replaces what came
                // before: `a`, `/b`, `c` give `/b/c`. An empty list answers with an empty string.
                for (const std::string& part : parts) joined /= part;
                return Json(joined.lexically_normal().string());
              }),
          command<std::vector<std::string>>(
              "resolve", [](const Json& a, std::string_view n) { return string_list(a, "paths", n); },
              [](std::vector<std::string> parts, App&) -> Result<Json> {
                // Starting from the working directory makes relative parts absolute: in `/w`, `a`
                // and `../b` give `/w/b`, and an empty list gives `/w`. `current_path` throws if
                // the directory cannot be read, which `run_command` turns into a rejection.
                fs::path resolved = fs::current_path();
                for (const std::string& part : parts) resolved /= part;
                return Json(resolved.lexically_normal().string());
              }),
          path_text("normalize", [](const fs::path& p) { return p.lexically_normal().string(); }),
          path_text("basename", [](const fs::path& p) { return p.filename().string(); }),
          path_text("dirname", [](const fs::path& p) { return p.parent_path().string(); }),
          path_text("extname", [](const fs::path& p) {
            // `extension` includes the dot, so `.gz` is cut to `gz`. The empty case is kept apart
            // because `substr(1)` throws on an empty string; a name such as `.profile` has no
            // extension and lands there.
            const std::string ext = p.extension().string();
            return ext.empty() ? ext : ext.substr(1);
          }),
          command<std::string>("is_absolute", [](const Json& a, std::string_view n) { return args::string(a, "path", n); },
                               [](std::string path, App&) -> Result<Json> { return Json(fs::path(path).is_absolute()); }),
      },
      nullptr,
      nullptr};
}

// Registers a namespace without commands, so a granted id in it, such as `plugin:event|x`, ends in
// the dispatcher's not-found answer.
Service empty_service(std::string name) { return Service{std::move(name), {}, nullptr, nullptr}; }

// `close` {rid}: frees what a page holds open (a file opened by `plugin:fs|open`).
Service resources_service() {
  return Service{"resources",
                 {command<std::uint32_t>("close", args::resource_id, [](std::uint32_t rid, App& app) -> Result<Json> {
                   // `args::resource_id` has already checked that the id fits 32 bits; when
                   // `remove` reports failure the call is rejected, for example with `resource id
                   // 7 is invalid`.
                   if (!app.resources().remove(rid)) return fail<Json>("resource id " + std::to_string(rid) + " is invalid");
                   return Json();
                 })},
                 nullptr,
                 nullptr};
}

}  // namespace

// Order does not matter, since the dispatcher finds services by name, but the names must differ:
// registering two under one name would merge their commands.
std::vector<Service> builtin_services() {
  std::vector<Service> services;
  services.push_back(path_service());
  services.push_back(empty_service("event"));
  services.push_back(window_service());
  services.push_back(webview_service());
  services.push_back(app_service());
  services.push_back(resources_service());
  services.push_back(empty_service("image"));
  services.push_back(empty_service("menu"));
  return services;
}

}  // namespace webview_shell
