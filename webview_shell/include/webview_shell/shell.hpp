// The web-view application shell: one GTK window holding a WebKitGTK web view whose pages are
// answered from the program's own URI scheme, a command bridge from the page to named host
// commands guarded by the permission table, and the services behind those commands. It knows
// nothing of the business; the host wires it up.
//
// The page-side contract (the names below) is written down in BRIDGE.md beside this folder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.hpp"
#include "context/config.hpp"

namespace webview_shell {

// ---- The page-side contract -------------------------------------------------------------------
inline constexpr std::string_view kAppScheme = "kelvora";
inline constexpr std::string_view kAppOrigin = "kelvora://localhost";
inline constexpr std::string_view kMessageHandler = "kelvora";       // window.webkit.messageHandlers.kelvora
// Development builds only: answers every message at once with the message itself, so a benchmark
// can time the web view's own script-message round trip beside the bridge's.
inline constexpr std::string_view kEchoHandler = "kelvoraEcho";
inline constexpr std::string_view kIpcObject = "__KELVORA_IPC__";     // { invoke(command, args) }
inline constexpr std::string_view kHostObject = "__KELVORA_HOST__";   // frozen { os, windowLabel }
inline constexpr std::string_view kHostEvent = "kelvora:host-event";  // CustomEvent, detail { event, payload }
inline constexpr std::string_view kResizedEvent = "window-resized";   // payload { width, height, maximized }
inline constexpr std::string_view kOsName = "linux";
inline constexpr std::string_view kMainWindow = "main";

// Ordered, so row objects and replies keep their keys in the order they were made.
using Json = nlohmann::ordered_json;

// A value or the error text that reaches the page as a rejected call.
using kelvora::Result;
using kelvora::fail;

class App;

// The program is closing: work for the main thread can no longer run. A command that meets it
// fails with this text; it is no fault, so no panic is reported.
struct MainLoopEnded : std::runtime_error {
  MainLoopEnded() : std::runtime_error("the program is closing") {}
};

// Receives a command's outcome; may be called on any thread, exactly once.
using Done = std::function<void(Result<Json>)>;

// One command of the bridge. `run` parses the arguments and handles the call; the dispatcher has
// already checked the permission by then. A command whose answer comes later (from another
// thread) sets `run_async` instead. An asynchronous command that only hands its work on and
// returns at once sets `starts_quickly`: the bridge then starts it on the main thread, in arrival
// order, instead of on a worker thread first.
struct Command {
  std::string name;
  std::function<Result<Json>(const Json& args, App& app)> run;
  std::function<void(Json args, App& app, Done done)> run_async = nullptr;  // owns its arguments
  bool starts_quickly = false;
};

// Builds a command from an argument parser and a handler, so parsing always comes first and a
// parse failure never reaches the handler.
template <class Args, class Parse, class Handle>
Command command(std::string name, Parse parse, Handle handle) {
  std::string command_name = name;
  return Command{std::move(name), [command_name, parse, handle](const Json& args, App& app) -> Result<Json> {
                   Result<Args> parsed = parse(args, command_name);
                   if (!parsed) return fail<Json>(parsed.error());
                   return handle(std::move(*parsed), app);
                 }};
}

// What a service's set-up decides.
struct InitOutcome {
  enum class Kind { proceed, exit_now, failed } kind = Kind::proceed;
  std::string message;  // for `failed`
  static InitOutcome proceed() { return {}; }
  static InitOutcome exit_now() { return {Kind::exit_now, {}}; }
  static InitOutcome failed(std::string why) { return {Kind::failed, std::move(why)}; }
};

// A service of the shell; it owns the command namespace `plugin:<name>|<command>`.
struct Service {
  std::string name;
  std::vector<Command> commands;
  std::function<InitOutcome(App&)> init;  // runs on the main thread before any window exists
  std::function<void(App&)> on_exit;      // runs on the main thread once the event loop has ended
};

// Geometry and state of a window, as the window commands report it.
struct WindowState {
  int width = 0, height = 0, x = 0, y = 0;
  bool maximized = false, minimized = false, fullscreen = false, focused = false, visible = false;
  double scale = 1;
};

// The window `main`. Every method must be called on the main thread.
class Window {
 public:
  virtual ~Window() = default;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
  virtual void toggle_maximize() = 0;
  virtual void close() = 0;
  virtual void start_dragging() = 0;
  virtual WindowState state() const = 0;
  virtual void toggle_devtools() = 0;
};


// Something a page holds open between commands under a number (a file opened for reading),
// until `plugin:resources|close` or the end of the run.
struct Resource {
  virtual ~Resource() = default;
};

// The open resources of the run. Safe to use from any thread.
class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource);
  // The resource under `id`, or null.
  std::shared_ptr<Resource> find(std::uint32_t id) const;
  // False when nothing was open under `id`.
  bool remove(std::uint32_t id);

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Resource>> open_;
};

// The running application as services see it.
class App {
 public:
  virtual ~App() = default;
  virtual const ::context::AppContext& context() const = 0;
  virtual const ::context::AppDirectories& directories() const = 0;
  virtual ::context::FsScope& fs_scope() = 0;
  virtual ResourceTable& resources() = 0;
  virtual bool development() const = 0;

  // The window with this label, or null. Main thread only.
  virtual Window* window(std::string_view label) = 0;
  // Runs `work` on the main thread and blocks the calling thread until it has run (at once when
  // called on the main thread); for command handlers on worker threads. Throws MainLoopEnded
  // when the main loop ends before `work` could run.
  virtual void run_on_main_and_wait(std::function<void()> work) = 0;
  // Sends a host event to the page.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // Ends the event loop; the exit handlers run, then the process ends with status 0, and with
  // `restart` a new copy of the program is started after them. Any thread.
  virtual void exit(bool restart) = 0;
};

// Runs `work` on the main thread, waits for it and returns its value; see run_on_main_and_wait.
template <class F>
auto call_on_main_and_wait(App& app, F work) -> decltype(work()) {
  using T = decltype(work());
  std::optional<T> out;
  app.run_on_main_and_wait([&] { out.emplace(work()); });
  return std::move(*out);
}

struct ShellOptions {
  bool development = false;  // development build: WebKitWebDriver may drive it, developer tools work
};

// Builds the application: services in registration order, the app-command handler, the setup hook.
class Builder {
 public:
  Builder& plugin(Service service);
  Builder& invoke_handler(std::vector<Command> app_commands);
  Builder& setup(std::function<Result<bool>(App&)> hook);

  // Initialises the shell's built-in services, then the registered ones in order, opens the window
  // `main` and runs the event loop until exit. Returns the exit status, or the error that stopped
  // the application from being built or run.
  Result<int> run(const ::context::AppContext& context, const ShellOptions& options);

 private:
  std::vector<Service> services_;
  std::vector<Command> app_commands_;
  std::function<Result<bool>(App&)> setup_;
};

}  // namespace webview_shell
