// The text of every refused command argument, in the form the page sees (webview_shell/BRIDGE.md):
//   invalid args `key` for command `name`: <reason>
// with reason "command <name> missing required key <key>" for a missing key.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kelvora {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_arg(std::string_view key, std::string_view command);
// The value under `key` is of the wrong kind: "invalid type: string \"yes\", expected a boolean".
std::string wrong_type_arg(std::string_view key, std::string_view command, const nlohmann::ordered_json& value,
                           std::string_view expected);

}  // namespace kelvora
