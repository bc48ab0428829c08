/*
 * Composes the refusal texts for command arguments. The missing-key and wrong-type builders each
 * write only a reason and pass it to invalid_args, which adds the common prefix, so a change to
 * that prefix reaches every text.
 */
#include "common/invalid_args.hpp"

namespace kelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    // dump() adds the quotes and escapes the content; it throws if the string is not valid UTF-8.
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    // Containers are named by kind only, so their contents never enter the message.
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string missing_arg(std::string_view key, std::string_view command) {
  std::string reason = "command ";
  reason.append(command).append(" missing required key ").append(key);
  return invalid_args(key, command, reason);
}

}  // namespace kelvora

namespace kelvora {

std::string wrong_type_arg(std::string_view key, std::string_view command, const nlohmann::ordered_json& value,
                           std::string_view expected) {
  // The integer 5 where a boolean is due gives "invalid type: integer `5`, expected a boolean".
  std::string reason = "invalid type: " + describe(value) + ", expected ";
  reason.append(expected);
  return invalid_args(key, command, reason);
}

}  // namespace kelvora
