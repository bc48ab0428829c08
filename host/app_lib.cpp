// Start-up of the desktop program, in order: panic hook, builder, the eight host services, the
// app-command handler, the setup hook, the application context (built on its own thread), then
// the shell's event loop until exit.
#include "host/app_lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "context/config.hpp"
#include "host/app_commands.hpp"
#include "host/panic.hpp"
#include "host/sql_service.hpp"
#include "webview_shell/services.hpp"
#include "webview_shell/shell.hpp"

namespace app_lib {
namespace {

namespace services = webview_shell::services;
using webview_shell::App;

constexpr std::size_t kContextStack = 8 * 1024 * 1024;  // the generated context nests deeply

// A later launch brings the running window back; its arguments are not used.
void bring_window_back(App& app, const std::vector<std::string>&, const std::string&) {
  if (webview_shell::Window* window = app.window(webview_shell::kMainWindow)) {
    window->unminimize();
    window->focus();
  }
}

struct ContextJob {
  bool development = false;
  std::optional<context::AppContext> built;
  std::string failure;
};

void* create_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->built = context::build_context(job->development);
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack and waits for it. A thread that cannot be
// started is a panic; a failed build is reported here, in one line.
std::optional<context::AppContext> build_context_on_thread(bool development) {
  ContextJob job{development, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, create_context, &job);
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(started));
  pthread_setname_np(thread, "gen-app-context");
  pthread_join(thread, nullptr);
  if (!job.built) {
    std::fprintf(stderr, "the generated application context panicked during creation: %s\n", job.failure.c_str());
    return std::nullopt;
  }
  return job.built;
}

}  // namespace

int run(const BuildFlavour& flavour) {
  install_panic_hook();
  install_log_sink(flavour.development);

  webview_shell::Builder builder;
  builder.plugin(services::single_instance(bring_window_back))
      .plugin(services::shell())
      .plugin(sql_service())
      .plugin(services::updater(context::services().updater))
      .plugin(services::process())
      .plugin(services::os())
      .plugin(services::fs())
      .plugin(services::dialog());
  builder.invoke_handler(app_commands());
  builder.setup([](App&) { return webview_shell::Result<bool>(true); });

  std::optional<context::AppContext> app_context = build_context_on_thread(flavour.development);
  if (!app_context) return 101;

  webview_shell::Result<int> status = builder.run(*app_context, {.development = flavour.development});
  if (!status) throw std::runtime_error("error while running the application: " + status.error());
  return *status;
}

}  // namespace app_lib
