// Routing of one bridge call: from a command id and its caller to the command that answers it,
// or to the refusal text. No display and no threads are involved, so it is tested as a table.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "context/permissions.hpp"
#include "webview_shell/shell.hpp"

namespace webview_shell {

struct Route {
  const Command* command = nullptr;  // null when refused
  bool app_command = false;          // app commands answer at once on the main thread
  std::string refusal;               // the error text when refused
};

class Dispatcher {
 public:
  explicit Dispatcher(const ::context::PermissionTable& permissions) : permissions_(permissions) {}

  void add_service(const Service& service);
  void set_app_commands(const std::vector<Command>& commands);

  // The permission check comes first: an ungranted id is refused before anything else is looked
  // at. A granted id of a service or command that is not registered is "not found".
  Route route(std::string_view command_id, const ::context::Caller& caller) const;

 private:
  const ::context::PermissionTable& permissions_;
  std::map<std::string, std::map<std::string, const Command*, std::less<>>, std::less<>> services_;
  std::map<std::string, const Command*, std::less<>> app_commands_;
};

std::string not_found_message(std::string_view command_id);

// Parses the JSON text of a bridge message; discarded when it is not JSON. A page string may hold
// a lone UTF-16 surrogate (an emoji cut in half), which JSON text carries as an escape but UTF-8
// cannot: each one becomes U+FFFD, the replacement character, so the call still reaches its
// command.
Json parse_bridge_message(std::string_view text);

// Runs a routed command. A command that throws rejects only its own call: the failure is reported
// as a panic through the log facade and the process goes on.
// An asynchronous command may answer on any thread; `done` is called exactly once either way.
Result<Json> run_command(const Command& command, std::string_view command_id, const Json& args, App& app);
void start_command(const Command& command, std::string_view command_id, Json args, App& app, Done done);

// Argument parsing shared by every command. The messages are the ones the page sees:
//   invalid args `key` for command `name`: <reason>
// with reason "command <name> missing required key <key>" for a missing key.
namespace args {

// The text of every argument refusal, built here only.
std::string invalid(std::string_view key, std::string_view command, std::string_view reason);
std::string missing(std::string_view key, std::string_view command);

Result<std::string> string(const Json& args, std::string_view key, std::string_view command);
Result<bool> boolean(const Json& args, std::string_view key, std::string_view command);
Result<std::optional<std::string>> optional_string(const Json& args, std::string_view key, std::string_view command);
Result<std::optional<bool>> optional_boolean(const Json& args, std::string_view key, std::string_view command);
// A resource id under `rid`, as `plugin:fs|open` gave it.
Result<std::uint32_t> resource_id(const Json& args, std::string_view command);
// Checks that the arguments are an object (or absent) and takes nothing from them.
Result<bool> none(const Json& args, std::string_view command);

}  // namespace args

}  // namespace webview_shell
