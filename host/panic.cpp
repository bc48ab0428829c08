/*
 * Turns an unhandled exception into one log entry and an exit with status 101. The terminate
 * handler gets its text from describe() and writes it through report_panic(), which drops the
 * entry if the log has errors disabled.
 */
#include "host/panic.hpp"

#include <cstdlib>
#include <string_view>

#include "webview_shell/log.hpp"

namespace app_lib {
namespace {

namespace log = webview_shell::log;

[[noreturn]] void on_terminate() {
  std::exception_ptr error = std::current_exception();
  // Terminate can also be called with no exception in flight. describe() must not get that null
  // pointer, since it rethrows what it is given.
  report_panic(error ? describe(error) + ", can unwind: false" : "std::terminate called, can unwind: false");
  // Ends the process without running exit handlers or static destructors.
  std::_Exit(101);
}

}  // namespace

void install_panic_hook() { std::set_terminate(on_terminate); }

void report_panic(const std::string& description) {
  if (!log::enabled(log::Level::error)) return;
  log::write({log::Level::error, "app_lib", "src/lib", 125, "CRASH_PANIC: " + description});
}

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string("panicked: ") + e.what();
  } catch (...) {
    return "panicked with a non-standard exception";
  }
}

void install_log_sink(bool development) {
  log::Level level = log::Level::error;
  // An unknown name keeps the error level; outside development builds the variable has no effect.
  if (const char* wanted = std::getenv("KELVORA_LOG"); development && wanted) {
    const std::string_view name(wanted);
    if (name == "warn") level = log::Level::warn;
    if (name == "info") level = log::Level::info;
    if (name == "debug") level = log::Level::debug;
  }
  log::install(level, log::stderr_sink());
}

}  // namespace app_lib
