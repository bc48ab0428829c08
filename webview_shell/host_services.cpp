// The small host services: shell open, process restart and operating-system facts.
#include <sys/utsname.h>

#include "internal.hpp"
#include "webview_shell/log.hpp"
#include "webview_shell/services.hpp"

namespace webview_shell::services {

// Builds the `shell`, `process` and `os` services, none of which needs set-up or an exit handler.
// Their commands keep no state: opening a link and restarting are passed on to `open_external` and
// the application, and the system facts are computed anew at each call.
Service shell() {
  return Service{"shell",
                 {command<std::string>(
                     "open", [](const Json& a, std::string_view n) { return args::string(a, "path", n); },
                     [](std::string url, App& app) -> Result<Json> {
                       // The configuration switch is tested first, so with it off no URL reaches
                       // `open_external`.
                       if (!app.context().services->shell_open) return fail<Json>("opening links is turned off");
                       auto opened = open_external(url);
                       if (!opened) return fail<Json>(opened.error());
                       return Json();
                     })},
                 nullptr,
                 nullptr};
}

Service process() {
  return Service{"process",
                 {command<bool>("restart", args::none, [](bool, App& app) -> Result<Json> {
                   // Asks for the restart and returns; the exit handlers run after the event loop
                   // has ended.
                   app.exit(true);
                   return Json();
                 })},
                 nullptr,
                 nullptr};
}

Service os() {
  // `value` is a function, called when the command runs and not when the service is built.
  auto fact = [](std::string name, auto value) {
    return command<bool>(std::move(name), args::none, [value](bool, App&) -> Result<Json> { return Json(value()); });
  };
  using Field = char (utsname::*)[sizeof(utsname::machine)];
  auto uname_field = [](Field field) {
    return [field] {
      // Zeroed first, so a failed `uname` yields an empty string.
      utsname u{};
      ::uname(&u);
      return std::string(u.*field);
    };
  };
  return Service{"os",
                 {fact("platform", [] { return std::string(kOsName); }),
                  fact("family", [] { return std::string("unix"); }),
                  fact("os_type", [] { return std::string(kOsName); }),
                  fact("arch", uname_field(&utsname::machine)),
                  fact("version", uname_field(&utsname::release)),
                  fact("hostname", uname_field(&utsname::nodename)),
                  fact("exe_extension", [] { return std::string(); })},
                 nullptr,
                 nullptr};
}

}  // namespace webview_shell::services
