// The host's panic hook: a panic is an exception that escapes to the top of a thread, or
// std::terminate. It is reported through the log facade as "CRASH_PANIC: " and its description.
#pragma once

#include <exception>
#include <string>

namespace app_lib {

// Replaces the default terminate report for the whole process. A terminate ends the process with
// status 101 after the report.
void install_panic_hook();

// Reports a panic that was caught at the top of a thread.
void report_panic(const std::string& description);

// The description of the exception in flight.
std::string describe(std::exception_ptr error);

// Installs the one log sink the host keeps: errors on standard error, so panic reports are seen.
// The development build also honours KELVORA_LOG=info|debug for diagnostics.
void install_log_sink(bool development);

}  // namespace app_lib
