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

bool is_secret_key(std::string_view key) {
  static constexpr std::array<std::string_view, 4> kSecrets = {"token", "password", "pin", "code"};
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Also catches "authToken", "new_pin", "inspectionCode" and the like.
  return std::any_of(kSecrets.begin(), kSecrets.end(),
                     [&](std::string_view secret) { return lower.find(secret) != std::string::npos; });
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
  for (auto it = args.begin(); it != args.end(); ++it)
    out[it.key()] = is_secret_key(it.key()) && !it.value().is_null() ? Json("***") : redact(it.value());
  return out;
}

}  // namespace webview_shell::log
