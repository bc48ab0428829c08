/*
 * Finds the command a page asked for and runs it so that a thrown exception becomes an error
 * answer. Bridge text is first parsed by `parse_bridge_message`; `route` then looks the id up, and
 * either `run_command` returns the answer or `start_command` delivers it through a callback,
 * perhaps from another thread. The lookup tables hold pointers to commands owned elsewhere, so the
 * owners must keep them in place while routing goes on. The `args` functions serve the commands'
 * own parsers, returning error text for a bad argument.
 */
#include "webview_shell/dispatch.hpp"

#include "common/invalid_args.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "webview_shell/log.hpp"

namespace webview_shell {

// Services add up: a second one under the same name joins the first, and a repeated command name
// replaces the earlier entry. A service without commands still gets its empty table.
void Dispatcher::add_service(const Service& service) {
  auto& commands = services_[service.name];
  for (const Command& command : service.commands) commands[command.name] = &command;
}

// Replaces the whole set, unlike `add_service`.
void Dispatcher::set_app_commands(const std::vector<Command>& commands) {
  app_commands_.clear();
  for (const Command& command : commands) app_commands_[command.name] = &command;
}

Route Dispatcher::route(std::string_view command_id, const ::context::Caller& caller) const {
  constexpr std::string_view kPluginPrefix = "plugin:";
  if (command_id.substr(0, kPluginPrefix.size()) != kPluginPrefix) {
    // App commands have no manifest, so the permission table is not consulted for them.
    auto it = app_commands_.find(command_id);
    if (it == app_commands_.end()) return {nullptr, false, not_found_message(command_id)};
    return {it->second, true, {}};
  }
  // Checked before the lookup, so a caller without the grant gets the same refusal whether or not
  // the command exists.
  if (!permissions_.allows(command_id, caller)) return {nullptr, false, ::context::not_allowed_message(command_id)};

  // For `plugin:fs|open` the rest is `fs|open`, split at the first bar into service `fs` and
  // command `open`; later bars stay in the command name.
  std::string_view rest = command_id.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return {nullptr, false, not_found_message(command_id)};
  auto service = services_.find(rest.substr(0, bar));
  if (service == services_.end()) return {nullptr, false, not_found_message(command_id)};
  auto command = service->second.find(rest.substr(bar + 1));
  if (command == service->second.end()) return {nullptr, false, not_found_message(command_id)};
  return {command->second, false, {}};
}

std::string not_found_message(std::string_view command_id) {
  return "Command " + std::string(command_id) + " not found";
}

namespace {

// Rethrowing is how the stored exception's type is recovered: a standard one adds its message to
// the log and the answer, anything else yields only the command id.
Result<Json> panicked(const std::string& id, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    KELVORA_LOG(log::Level::error, "app_lib", "CRASH_PANIC: command " + id + " panicked: " + e.what());
    return fail<Json>("command " + id + " failed: " + e.what());
  } catch (...) {
    KELVORA_LOG(log::Level::error, "app_lib", "CRASH_PANIC: command " + id + " panicked");
    return fail<Json>("command " + id + " failed");
  }
}

}  // namespace

namespace {

// Reads four hex digits of either case at `at`, so `00e9` gives 233. Too few characters or another
// character gives nothing, which lets callers pass a position near the end.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

Json parse_bridge_message(std::string_view text) {
  // Escapes appear only inside strings, and every backslash there starts one, so walking from
  // backslash to backslash never mistakes an escaped "\\u" for a code unit.
  std::string mended;
  mended.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      mended += text[i];
      continue;
    }
    const std::optional<unsigned> unit = text[i + 1] == 'u' ? hex4(text, i + 2) : std::nullopt;
    if (!unit) {  // a two-character escape, copied whole
      mended.append(text.substr(i, 2));
      ++i;
      continue;
    }
    const std::optional<unsigned> next =
        i + 8 <= text.size() && text.substr(i + 6, 2) == "\\u" ? hex4(text, i + 8) : std::nullopt;
    if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
      mended.append(text.substr(i, 12));
      i += 11;
    } else if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) {
      // Only this half is replaced; what follows is examined afresh, so a high half before a
      // complete pair leaves the pair intact.
      mended += "\\ufffd";
      i += 5;
    } else {
      mended.append(text.substr(i, 6));
      i += 5;
    }
  }
  return Json::parse(mended, nullptr, false);
}

Result<Json> run_command(const Command& command, std::string_view command_id, const Json& args, App& app) {
  try {
    return command.run(args, app);
  } catch (const MainLoopEnded& closing) {
    // The program closing is no panic, so it is answered without an error in the log.
    return fail<Json>(closing.what());
  } catch (...) {
    return panicked(std::string(command_id), std::current_exception());
  }
}

void start_command(const Command& command, std::string_view command_id, Json args, App& app, Done done) {
  if (!command.run_async) {
    done(run_command(command, command_id, args, app));
    return;
  }
  // `done` may already have been called when the command throws afterwards; answer only once.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  // The first caller sees false from `exchange` and answers; later ones see true and are dropped.
  // It must be atomic because the command's thread may answer while this one handles an exception,
  // and a second answer would reach a bridge call that may already be freed.
  Done once = [answered, done](Result<Json> outcome) {
    if (!answered->exchange(true)) done(std::move(outcome));
  };
  try {
    command.run_async(std::move(args), app, once);
  } catch (const MainLoopEnded& closing) {
    once(fail<Json>(closing.what()));
  } catch (...) {
    once(panicked(std::string(command_id), std::current_exception()));
  }
}

namespace args {

std::string invalid(std::string_view key, std::string_view command, std::string_view reason) {
  return kelvora::invalid_args(key, command, reason);
}

std::string missing(std::string_view key, std::string_view command) { return kelvora::missing_arg(key, command); }

namespace {

// Arguments that are not an object count as having no keys. The pointer refers into `args` and is
// valid only as long as that is.
const Json* lookup(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

template <class T>
Result<std::optional<T>> take(const Json& args, std::string_view key, std::string_view command, bool required,
                              bool (Json::*is_type)() const noexcept, const char* expected) {
  const Json* value = lookup(args, key);
  // Null counts as absent only for optional arguments: `"title": null` gives an empty optional,
  // while a required key holding null goes on to the type check and fails there.
  if (!value || (!required && value->is_null())) {
    if (required) return fail<std::optional<T>>(missing(key, command));
    return std::optional<T>{};
  }
  if (!((*value).*is_type)())
    return fail<std::optional<T>>(
        kelvora::wrong_type_arg(key, command, *value, expected));
  return std::optional<T>{value->get<T>()};
}

}  // namespace

Result<std::string> string(const Json& args, std::string_view key, std::string_view command) {
  auto value = take<std::string>(args, key, command, true, &Json::is_string, "a string");
  if (!value) return fail<std::string>(value.error());
  // The first `*` opens the `Result`, the second the optional, which is filled here because `take`
  // was told the key is required.
  return std::move(**value);
}

Result<bool> boolean(const Json& args, std::string_view key, std::string_view command) {
  auto value = take<bool>(args, key, command, true, &Json::is_boolean, "a boolean");
  if (!value) return fail<bool>(value.error());
  return **value;
}

Result<std::optional<std::string>> optional_string(const Json& args, std::string_view key, std::string_view command) {
  return take<std::string>(args, key, command, false, &Json::is_string, "a string");
}

Result<std::optional<bool>> optional_boolean(const Json& args, std::string_view key, std::string_view command) {
  return take<bool>(args, key, command, false, &Json::is_boolean, "a boolean");
}

// Negative and fractional numbers fail the unsigned test. Reading 64 bits first lets 4294967296 be
// refused, where a direct 32-bit read would wrap it to 0.
Result<std::uint32_t> resource_id(const Json& args, std::string_view command) {
  auto value = take<std::uint64_t>(args, "rid", command, true, &Json::is_number_unsigned, "a resource id");
  if (!value) return fail<std::uint32_t>(value.error());
  if (**value > UINT32_MAX) return fail<std::uint32_t>(invalid("rid", command, "expected a resource id"));
  return static_cast<std::uint32_t>(**value);
}

Result<bool> none(const Json&, std::string_view) { return true; }

}  // namespace args
}  // namespace webview_shell
