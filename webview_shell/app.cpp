// Building and running the application: services are initialised in order on the main thread,
// then the window `main` is created and the GTK loop runs until the window closes or a restart
// is asked for; the exit handlers then run in registration order, still on the main thread.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "gobject.hpp"
#include "internal.hpp"
#include "webview_shell/log.hpp"

namespace webview_shell {

std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

const std::string& program_file() {
  static const std::string path = [] {
    g::Error error;
    g::String exe(g_file_read_link("/proc/self/exe", error.out()));
    if (!exe) KELVORA_LOG(log::Level::error, "webview_shell", std::string("the program file cannot be read: ") + error.message());
    return exe ? std::string(exe.get()) : std::string();
  }();
  return path;
}

namespace {

// How long the exit waits for host commands still running once the exit handlers are done.
constexpr std::chrono::milliseconds kCallsAtExitLimit{1000};

void start_new_copy() {
  std::vector<std::string> args = own_command_line();
  if (program_file().empty() || args.empty()) {
    KELVORA_LOG(log::Level::error, "webview_shell", "restart failed: the program file is unknown");
    return;
  }
  args[0] = program_file();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  g::Error spawn_error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, spawn_error.out()))
    KELVORA_LOG(log::Level::error, "webview_shell", std::string("restart failed: ") + spawn_error.message());
}

class AppImpl final : public App {
 public:
  AppImpl(const ::context::AppContext& context, bool development)
      : context_(context),
        dirs_(::context::AppDirectories::for_identifier(context.identity->identifier)),
        scope_(*context.fs_scope, dirs_),
        development_(development) {}

  const ::context::AppContext& context() const override { return context_; }
  const ::context::AppDirectories& directories() const override { return dirs_; }
  ::context::FsScope& fs_scope() override { return scope_; }
  ResourceTable& resources() override { return resources_; }
  bool development() const override { return development_; }

  Window* window(std::string_view label) override { return label == kMainWindow && !closed_ ? main_.get() : nullptr; }

  void run_on_main_and_wait(std::function<void()> work) override {
    if (std::this_thread::get_id() == main_thread_) {
      work();
      return;
    }
    // The promise travels with the work: if the loop ends first, the work is dropped and the
    // broken promise wakes this thread.
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    main_queue_.post([work = std::move(work), ran = std::make_shared<std::promise<void>>(std::move(ran))] {
      // A failure belongs to the waiting command, not to the main loop.
      try {
        work();
        ran->set_value();
      } catch (...) {
        ran->set_exception(std::current_exception());
      }
    });
    try {
      done.get();
    } catch (const std::future_error&) {
      throw MainLoopEnded();
    }
  }

  void emit(std::string_view event, const Json& payload) override {
    if (bridge_) bridge_->emit(event, payload);
  }

  void exit(bool restart) override {
    if (restart) restart_ = true;
    main_queue_.post([] {
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  const MainThreadQueue& main_queue() const { return main_queue_; }

  void open_window(WebKitWebContext* web_context, Bridge& bridge) {
    bridge_ = &bridge;
    main_ = create_main_window(*this, context_, web_context, bridge, development_, [this] {
      closed_ = true;
      bridge_->attach(nullptr);  // the view is gone with its window
      if (gtk_main_level() > 0) gtk_main_quit();
    });
  }

  // Drops the window (if still open) before the exit handlers run.
  void close_window() {
    main_.reset();
    closed_ = true;
    if (bridge_) bridge_->attach(nullptr);
    bridge_ = nullptr;
  }

  bool restart_requested() const { return restart_; }

 private:
  const std::thread::id main_thread_ = std::this_thread::get_id();
  const MainThreadQueue main_queue_;
  const ::context::AppContext& context_;
  ::context::AppDirectories dirs_;
  ::context::FsScope scope_;
  ResourceTable resources_;
  bool development_;
  std::unique_ptr<Window> main_;
  Bridge* bridge_ = nullptr;
  bool closed_ = false;
  std::atomic<bool> restart_{false};
};

WebKitWebView* automated_view(WebKitAutomationSession*, gpointer bridge) {
  return static_cast<Bridge*>(bridge)->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer bridge) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kelvora");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automated_view), bridge);
}

// A polite stop (SIGTERM, SIGINT) ends the program the normal way, exit handlers included. The
// handlers are in place from the start of a run: a stop that arrives while the services or the
// window are still starting waits for the main loop instead of killing the process outright.
class PoliteStop {
 public:
  explicit PoliteStop(AppImpl& app)
      : on_term_(g_unix_signal_add(SIGTERM, stop, &app)), on_int_(g_unix_signal_add(SIGINT, stop, &app)) {}
  ~PoliteStop() {
    g_source_remove(on_term_);
    g_source_remove(on_int_);
  }
  PoliteStop(const PoliteStop&) = delete;
  PoliteStop& operator=(const PoliteStop&) = delete;

 private:
  static gboolean stop(gpointer data) {
    static_cast<AppImpl*>(data)->exit(false);
    return G_SOURCE_CONTINUE;
  }
  guint on_term_;
  guint on_int_;
};

}  // namespace

Builder& Builder::plugin(Service service) {
  services_.push_back(std::move(service));
  return *this;
}

Builder& Builder::invoke_handler(std::vector<Command> app_commands) {
  app_commands_ = std::move(app_commands);
  return *this;
}

Builder& Builder::setup(std::function<Result<bool>(App&)> hook) {
  setup_ = std::move(hook);
  return *this;
}

Result<int> Builder::run(const ::context::AppContext& context, const ShellOptions& options) {
  program_file();  // before anything can replace it
  // WebKit serves its pages to a remote inspector when either variable is set, and an inspector
  // can run any bridge command; only the development build may be inspected or automated. The
  // web processes inherit this environment, so it is cleared before WebKit starts any.
  if (!options.development) {
    g_unsetenv("WEBKIT_INSPECTOR_SERVER");
    g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  if (!gtk_init_check(nullptr, nullptr)) return fail<int>("cannot open the display");

  AppImpl app(context, options.development);
  PoliteStop polite_stop(app);
  std::vector<Service> services = builtin_services();
  for (Service& service : services_) services.push_back(std::move(service));
  services_.clear();
  Dispatcher dispatcher(*context.permissions);
  for (const Service& service : services) dispatcher.add_service(service);
  dispatcher.set_app_commands(app_commands_);

  std::size_t initialised = 0;
  auto run_exit_handlers = [&] {
    for (std::size_t i = 0; i < initialised; ++i)
      if (services[i].on_exit) services[i].on_exit(app);
  };
  for (; initialised < services.size(); ++initialised) {
    const Service& service = services[initialised];
    if (!service.init) continue;
    InitOutcome outcome = service.init(app);
    if (outcome.kind == InitOutcome::Kind::exit_now) {
      run_exit_handlers();
      return 0;
    }
    if (outcome.kind == InitOutcome::Kind::failed) {
      run_exit_handlers();
      return fail<int>("service " + service.name + " failed to start: " + outcome.message);
    }
  }

  Appearance appearance;
  // WebKitWebDriver starts the program with WEBKIT_INSPECTOR_SERVER set; only then is it automated.
  const bool automated = options.development && g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  auto web_context = g::adopt(create_web_context(app.directories(), automated));
  register_app_scheme(web_context.get(), context);
  Bridge bridge(app, dispatcher, app.main_queue());
  if (automated) g_signal_connect(web_context.get(), "automation-started", G_CALLBACK(on_automation_started), &bridge);

  app.open_window(web_context.get(), bridge);
  if (setup_) {
    if (auto done = setup_(app); !done) {
      app.close_window();
      run_exit_handlers();
      return fail<int>("setup failed: " + done.error());
    }
  }
  gtk_main();

  // From here on nothing runs on the main loop: commands waiting for it fail, late answers are
  // dropped. The exit handlers then end the running statements and give the bus name back.
  app.main_queue().close();
  app.close_window();
  run_exit_handlers();
  if (app.restart_requested()) start_new_copy();
  // A command still running would outlive the services and the application it uses. None should
  // be left once the pools are closed; one that is (a file still being copied) ends with the
  // process rather than touch what is freed.
  if (!bridge.wait_for_calls(kCallsAtExitLimit)) {
    KELVORA_LOG(log::Level::warn, "webview_shell", "host commands were still running at exit");
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}

}  // namespace webview_shell
