// Pieces of the shell shared between its implementation files; not part of its interface.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/assets.hpp"
#include "context/config.hpp"
#include "gobject.hpp"
#include "webview_shell/dispatch.hpp"
#include "webview_shell/shell.hpp"

namespace webview_shell {

// Work for the main thread, posted from any thread and run there in the order posted while the
// main loop runs. Once closed (on the main thread, after the loop has ended) nothing more runs:
// work posted later, or still waiting, is destroyed without running, never run on another thread.
// Work that may be dropped off the main thread must therefore own nothing of GTK or WebKit.
// Copies share one queue.
class MainThreadQueue {
 public:
  MainThreadQueue();
  void post(std::function<void()> work) const;
  void close() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// The origin (scheme://host[:port]) of a URI, lower-cased; empty when it has none.
std::string origin_of(std::string_view uri);
bool is_app_origin(std::string_view uri);

// Answers the application scheme from the asset table, HTML with the content security policy.
void register_app_scheme(WebKitWebContext* web_context, const ::context::AppContext& context);

// The web context with persistent storage under the application's data directory, downloads,
// and automation for the development build.
WebKitWebContext* create_web_context(const ::context::AppDirectories& dirs, bool automation);

// Development builds under test: the paths a dialog answers with (none: cancelled) when the test
// scripted them, nullopt when the real dialog is to be shown.
std::optional<std::vector<std::string>> scripted_dialog_answer(const App& app);

// Hands a URL the application may not show itself to the desktop's default handler. Only
// http, https, mailto and tel URLs are opened; anything else is refused with the returned text.
Result<bool> open_external(std::string_view url);

// Host-service calls whose answer has not been given yet.
class CallsInFlight {
 public:
  void started();
  void finished();
  // False when calls were still running after `limit`.
  bool wait_until_idle(std::chrono::steady_clock::duration limit);

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
};

// The command bridge of one web view: the injected page objects and the message handler.
class Bridge {
 public:
  Bridge(App& app, const Dispatcher& dispatcher, MainThreadQueue main_queue);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  WebKitUserContentManager* content_manager() const { return manager_.get(); }
  // The view whose main frame may call; set once the view exists.
  void attach(WebKitWebView* view) { view_ = view; }
  WebKitWebView* view() const { return view_; }
  void emit(std::string_view event, const Json& payload);
  // At exit, once the exit handlers have run: false when calls were still running after `limit`.
  bool wait_for_calls(std::chrono::steady_clock::duration limit) { return in_flight_->wait_until_idle(limit); }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer);
  void handle(JSCValue* value, WebKitScriptMessageReply* reply);

  App& app_;
  const Dispatcher& dispatcher_;
  const MainThreadQueue main_queue_;
  const std::shared_ptr<CallsInFlight> in_flight_;
  g::Object<WebKitUserContentManager> manager_;
  WebKitWebView* view_ = nullptr;
  std::string token_;
};

// Sets up a web view's settings and the handlers that keep it to the application: navigation
// policy, new windows for printing, permission requests.
void configure_web_view(WebKitWebView* view, bool development);

// Follows the desktop's light/dark preference through the settings portal.
class Appearance {
 public:
  Appearance();
  ~Appearance();
  Appearance(const Appearance&) = delete;
  Appearance& operator=(const Appearance&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The window `main`: undecorated GTK window with the web view, resize edges and dragging.
std::unique_ptr<Window> create_main_window(App& app, const ::context::AppContext& context,
                                           WebKitWebContext* web_context, Bridge& bridge, bool development,
                                           std::function<void()> on_destroyed);

// This process's command line, program path first.
std::vector<std::string> own_command_line();

// The program file this process was started from, resolved at the first call (the application
// calls it before any service runs). Once an update has renamed a new file over it,
// /proc/self/exe names the replaced file as "<path> (deleted)", so both the restart and a second
// update in the same run need the path as it was. Empty when it cannot be read.
const std::string& program_file();

// The shell's own services: path, event, window, webview, app, resources, image and menu.
std::vector<Service> builtin_services();

}  // namespace webview_shell
