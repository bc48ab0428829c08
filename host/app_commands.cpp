/*
 * Builds a list of commands that parse their arguments and then do nothing. The helpers pair an
 * argument parser with a handler that returns an empty Json, so the parser can still refuse a bad
 * argument.
 */
#include "host/app_commands.hpp"

#include "webview_shell/dispatch.hpp"

namespace app_lib {
namespace {

using webview_shell::App;
using webview_shell::Json;
using webview_shell::Result;
namespace args = webview_shell::args;

// The lambda keeps the bare key pointer, so pass a string literal or something else that outlives
// the command. T ties the parser's result to the handler, which drops it.
template <class T>
webview_shell::Command accept(std::string name, Result<T> (*parse)(const Json&, std::string_view, std::string_view),
                              const char* key) {
  return webview_shell::command<T>(
      std::move(name), [parse, key](const Json& a, std::string_view n) { return parse(a, key, n); },
      [](T, App&) -> Result<Json> { return Json(); });
}

webview_shell::Command accept_anything(std::string name) {
  return webview_shell::command<bool>(std::move(name), args::none, [](bool, App&) -> Result<Json> { return Json(); });
}

}  // namespace

std::vector<webview_shell::Command> app_commands() {
  std::vector<webview_shell::Command> commands;
  commands.push_back(accept<bool>("set_nav_bar_light", args::boolean, "isLight"));
  commands.push_back(accept<std::string>("mirror_auth_token", args::string, "token"));
  commands.push_back(accept_anything("clear_mirrored_auth_token"));
  commands.push_back(accept<std::string>("write_widget_snapshot", args::string, "snapshotJson"));
  commands.push_back(accept_anything("request_pin_widget"));
  return commands;
}

}  // namespace app_lib
