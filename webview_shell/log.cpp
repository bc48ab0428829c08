/*
 * Sends log records to a list of installed sinks and prepares call arguments for printing. Each
 * sink has its own maximum level, and an atomic holds the highest of them, so enabled can turn a
 * message down without taking the lock that guards the list. write then filters again for each
 * sink. redact stands apart from that state: it copies a JSON value, masking or summarising
 * entries by their key name.
 */
#include "webview_shell/log.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <vector>

namespace webview_shell::log {
namespace {

struct Installed {
  Level max_level;
  Sink sink;
};

std::mutex g_mutex;
std::vector<Installed> g_sinks;
std::atomic<int> g_max_level{0};  // 0: no sink at all

// The words of a key name, lower-cased: split at "_", "-" and where a lower-case letter or digit
// meets an upper-case one ("authToken" -> auth, token; "new_pin" -> new, pin).
std::vector<std::string> words_of(std::string_view key) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c == '_' || c == '-') {
      // Doubled or trailing separators leave empty words, which match no secret name.
      words.emplace_back();
      continue;
    }
    // Only a change from lower case or digit to upper case splits, so a run of capitals stays
    // whole: "userPIN" gives user and pin, not p, i, n.
    const bool starts_word = std::isupper(c) && i > 0 &&
                             (std::islower(static_cast<unsigned char>(key[i - 1])) ||
                              std::isdigit(static_cast<unsigned char>(key[i - 1])));
    if (starts_word) words.emplace_back();
    words.back() += static_cast<char>(std::tolower(c));
  }
  return words;
}

// Whole words are compared, not substrings: "new_pin" matches through pin, while "pinned" does
// not.
bool is_secret_key(std::string_view key) {
  static constexpr std::array<std::string_view, 4> kSecrets = {"token", "password", "pin", "code"};
  const std::vector<std::string> words = words_of(key);
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return std::find(kSecrets.begin(), kSecrets.end(), word) != kSecrets.end();
  });
}

// Keys whose values are what the page stores (statement parameters, file contents): a PIN hash
// or a customer's details can sit under any name there, so only their shape is printed.
bool is_content_key(std::string_view key) { return key == "values" || key == "data"; }

const char* type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::string: return "string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    default: return "value";
  }
}

// "<3 values: string, number, null>", "<text of 12 bytes>".
Json shape_of(const Json& value) {
  constexpr std::size_t kTypesShown = 16;
  // The size counts bytes of UTF-8, so a single accented letter may count as two.
  if (value.is_string()) return "<text of " + std::to_string(value.get_ref<const std::string&>().size()) + " bytes>";
  if (!value.is_array()) return std::string("<") + type_name(value) + ">";
  std::string shape = "<" + std::to_string(value.size()) + (value.size() == 1 ? " value" : " values");
  // An empty array gives "<0 values>"; one of 18 numbers names 16 types and then ends in ", ...".
  for (std::size_t i = 0; i < value.size() && i < kTypesShown; ++i) shape += (i == 0 ? ": " : ", ") + std::string(type_name(value[i]));
  if (value.size() > kTypesShown) shape += ", ...";
  return shape + ">";
}

const char* level_name(Level level) {
  switch (level) {
    case Level::error: return "ERROR";
    case Level::warn: return "WARN";
    case Level::info: return "INFO";
    case Level::debug: return "DEBUG";
    case Level::trace: return "TRACE";
  }
  return "LOG";
}

}  // namespace

void install(Level max_level, Sink sink) {
  std::lock_guard lock(g_mutex);
  g_sinks.push_back({max_level, std::move(sink)});
  // The maximum only ever rises. Load and store are two steps, but g_mutex keeps two installs from
  // overwriting each other's result.
  g_max_level = std::max(g_max_level.load(), static_cast<int>(max_level));
}

Sink stderr_sink() {
  return [](const Record& record) {
    std::string line = std::string(level_name(record.level)) + " " + std::string(record.target) + ": " +
                       std::string(record.message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  };
}

bool enabled(Level level) { return static_cast<int>(level) <= g_max_level.load(std::memory_order_relaxed); }

// Sinks run with g_mutex held, so records reach them one at a time; a sink must therefore not log
// or install another sink itself.
void write(const Record& record) {
  std::lock_guard lock(g_mutex);
  for (const Installed& installed : g_sinks)
    if (record.level <= installed.max_level) installed.sink(record);
}

Json redact(const Json& args) {
  if (args.is_array()) {
    Json out = Json::array();
    for (const Json& item : args) out.push_back(redact(item));
    return out;
  }
  if (!args.is_object()) return args;
  Json out = Json::object();
  for (auto it = args.begin(); it != args.end(); ++it) {
    // The order of the tests matters: a null stays visible even under a secret key, which shows
    // that nothing was passed, and a secret key hides its whole value, nested objects included,
    // before any recursion.
    if (it.value().is_null()) out[it.key()] = nullptr;
    else if (is_secret_key(it.key())) out[it.key()] = "***";
    else if (is_content_key(it.key())) out[it.key()] = shape_of(it.value());
    else out[it.key()] = redact(it.value());
  }
  return out;
}

}  // namespace webview_shell::log
