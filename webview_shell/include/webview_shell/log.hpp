// The process's log facade. Records go to the installed sinks whose level admits them; with no
// sink a record costs one comparison. Arguments of commands pass through `redact` before they
// reach any record, so secrets never appear in diagnostic output.
//
// Thread safety: records may be written from any thread; sinks are installed at start.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "webview_shell/shell.hpp"

namespace webview_shell::log {

enum class Level { error = 1, warn, info, debug, trace };

struct Record {
  Level level;
  std::string_view target;
  std::string_view file;
  int line;
  std::string_view message;
};

using Sink = std::function<void(const Record&)>;

// Adds a sink that receives records at `max_level` or more severe.
void install(Level max_level, Sink sink);
// A sink writing "LEVEL target: message" lines to standard error.
Sink stderr_sink();
// True when some sink would receive a record at `level`.
bool enabled(Level level);
void write(const Record& record);

// A copy of `args` fit for a log: at any depth, the values of secret keys (a key name with the
// word token, password, pin or code in it) are masked, and statement parameters and file
// contents (keys `values` and `data`) are replaced by their count and types.
Json redact(const Json& args);

}  // namespace webview_shell::log

#define KELVORA_LOG(level, target, message)                                                      \
  do {                                                                                           \
    if (::webview_shell::log::enabled(level)) {                                                  \
      const std::string kelvora_log_text = (message);                                            \
      ::webview_shell::log::write({(level), (target), __FILE__, __LINE__, kelvora_log_text});    \
    }                                                                                            \
  } while (false)
