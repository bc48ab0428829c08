// The command bridge: page scripts call `window.__KELVORA_IPC__.invoke(command, args)`, which the
// injected script turns into a script message with reply on the handler `kelvora`.
//
// Threads: messages arrive on the main thread. App commands answer there at once, and so do
// asynchronous commands that start quickly (they hand their work to their own thread); other
// host-service commands run as GTask jobs on GLib's worker pool. Replies go out from the main
// thread only, through the main-thread queue; once the main loop has ended they are dropped.
// Calls in flight are counted so that the program can wait for them before it frees what they
// use.
// A command that throws rejects its own call and is reported as a panic; the process goes on.
#include <glib.h>

#include <cstdio>
#include <random>
#include <string>

#include "compat.hpp"
#include "gobject.hpp"
#include "internal.hpp"
#include "webview_shell/log.hpp"

namespace webview_shell {
namespace {

// Injected into the top frame of application pages before any of their scripts run. The token
// lives only in this closure: a frame or window without this script cannot forge a call.
// WebKit gives a popup the content of its opener's content manager whatever manager its view
// was made with, so the script itself leaves windows opened by `window.open` without a bridge:
// only window `main`, which nothing opened, gets one.
std::string bridge_script(const std::string& token) {
  return R"JS((function () {
  "use strict";
  if (window.opener !== null) return;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[")JS" +
         std::string(kMessageHandler) + R"JS("];
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify, parse = JSON.parse;
  var token = ")JS" + token + R"JS(";
  function text(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }
  function invoke(command, args) {
    if (typeof command !== "string") return Promise.reject("command must be a string");
    // The message crosses as JSON text, which the web view copies far more cheaply than an object.
    // Only the caller's own values go through stringify, never an object holding the token, so a
    // page's toJSON cannot read it.
    var body;
    try {
      body = stringify(args === undefined ? {} : args);
    } catch (error) {
      return Promise.reject(text(error));
    }
    if (typeof body !== "string") return Promise.reject("arguments must be JSON values");
    return post('{"cmd":' + stringify(command) + ',"token":"' + token + '","args":' + body + "}").then(
      function (text) {
        var reply = typeof text === "string" ? parse(text) : null;
        if (reply && reply.ok === true) return reply.value === undefined ? null : reply.value;
        throw reply && typeof reply.error === "string" ? reply.error : "invalid reply from the host";
      },
      function (error) { throw text(error); });
  }
  function define(name, value) {
    Object.defineProperty(window, name, { value: Object.freeze(value), writable: false, configurable: false, enumerable: false });
  }
  define(")JS" + std::string(kIpcObject) + R"JS(", { invoke: invoke });
  define(")JS" + std::string(kHostObject) + R"JS(", { os: ")JS" + std::string(kOsName) + R"JS(", windowLabel: ")JS" +
         std::string(kMainWindow) + R"JS(" });
})();)JS";
}

// 128 bits from the system's random source, as hex.
std::string random_token() {
  std::random_device source;
  std::string token;
  char digits[9];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(source()));
    token += digits;
  }
  return token;
}

void send(WebKitScriptMessageReply* reply, JSCContext* js, const Result<Json>& outcome) {
  // The value is written into the envelope's text rather than copied into an envelope object:
  // a select's rows can be large.
  std::string text;
  if (outcome) {
    text = R"({"ok":true,"value":)";
    text += (*outcome).dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '}';
  } else {
    text = Json{{"ok", false}, {"error", outcome.error()}}.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Sent as text: objects crossing to the web process lose their key order, strings do not.
  g::Object<JSCValue> value = g::adopt(jsc_value_new_string(js, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

struct PendingCall {
  App* app;
  const Command* command;
  std::string id;
  Json args;
  g::Object<JSCContext> js;
  WebKitScriptMessageReply* reply;
  MainThreadQueue main_queue;
  std::shared_ptr<CallsInFlight> in_flight;
  Result<Json> outcome = fail<Json>("command did not run");
};

// Starts the command; its answer is sent from the main thread whichever thread gives it. An
// answer that comes after the main loop has ended is dropped with its call, which is then left
// alone: freeing it would call WebKit off the main thread, and the process is ending.
void start(PendingCall* call) {
  start_command(*call->command, call->id, std::move(call->args), *call->app, [call](Result<Json> outcome) {
    call->outcome = std::move(outcome);
    const std::shared_ptr<CallsInFlight> in_flight = call->in_flight;
    call->main_queue.post([call] {
      send(call->reply, call->js.get(), call->outcome);
      webkit_script_message_reply_unref(call->reply);
      delete call;
    });
    in_flight->finished();
  });
}

void run_in_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  start(static_cast<PendingCall*>(data));
  g_task_return_boolean(task, TRUE);
}

}  // namespace

void CallsInFlight::started() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void CallsInFlight::finished() {
  std::lock_guard lock(mutex_);
  if (--running_ == 0) idle_.notify_all();
}

bool CallsInFlight::wait_until_idle(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [&] { return running_ == 0; });
}

Bridge::Bridge(App& app, const Dispatcher& dispatcher, MainThreadQueue main_queue)
    : app_(app),
      dispatcher_(dispatcher),
      main_queue_(std::move(main_queue)),
      in_flight_(std::make_shared<CallsInFlight>()),
      manager_(g::adopt(webkit_user_content_manager_new())),
      token_(random_token()) {
  const std::string name(kMessageHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(), name.c_str(), nullptr);
  g_signal_connect(manager_.get(), ("script-message-with-reply-received::" + name).c_str(), G_CALLBACK(on_message), this);

  const std::string pattern = std::string(kAppOrigin) + "/*";
  const gchar* allow[] = {pattern.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(token_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager_.get(), script);
  webkit_user_script_unref(script);

  if (app.development()) {
    const std::string echo(kEchoHandler);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(), echo.c_str(), nullptr);
    g_signal_connect(manager_.get(), ("script-message-with-reply-received::" + echo).c_str(), G_CALLBACK(on_echo), this);
  }
}

Bridge::~Bridge() { g_signal_handlers_disconnect_by_data(manager_.get(), this); }

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  static_cast<Bridge*>(self)->handle(value, reply);
  return TRUE;
}

gboolean Bridge::on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

void Bridge::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
  JSCContext* js = jsc_value_get_context(value);
  // The injected script posts JSON text; anything else did not come through it.
  g::String text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
  Json message = text ? parse_bridge_message(text.get()) : Json();
  const bool well_formed = message.is_object() && message.contains("cmd") && message["cmd"].is_string();

  // Only window `main` has this handler (other views get content managers without it), and only
  // the script injected into its top frame knows the token. Its page's origin decides the
  // execution context the permission table is checked against.
  const char* shown = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  const bool token_matches = well_formed && message.contains("token") && message["token"].is_string() &&
                             message["token"].get<std::string>() == token_;
  if (!token_matches || !shown) {
    KELVORA_LOG(log::Level::warn, "webview_shell", "refused a bridge message from an untrusted sender");
    send(reply, js, fail<Json>("the caller is not allowed to use the command bridge"));
    return;
  }

  const std::string id = message["cmd"].get<std::string>();
  const auto given = message.find("args");
  Json args = given != message.end() ? std::move(*given) : Json::object();
  KELVORA_LOG(log::Level::debug, "webview_shell", "invoke " + id + " " + log::redact(args).dump());

  const ::context::Caller caller{kMainWindow, is_app_origin(shown) ? ::context::ExecutionContext::local
                                                                    : ::context::ExecutionContext::remote};
  Route route = dispatcher_.route(id, caller);
  if (!route.command) {
    send(reply, js, fail<Json>(route.refusal));
    return;
  }
  if (route.app_command) {
    send(reply, js, run_command(*route.command, id, args, app_));
    return;
  }
  in_flight_->started();
  auto* call = new PendingCall{&app_,          route.command, id, std::move(args), g::Object<JSCContext>::retain(js),
                               webkit_script_message_reply_ref(reply), main_queue_, in_flight_};
  if (route.command->run_async && route.command->starts_quickly) {
    start(call);
    return;
  }
  // The call is freed once answered, not by the task: an asynchronous command answers after its
  // task has ended.
  auto task = g::adopt(g_task_new(nullptr, nullptr, nullptr, nullptr));
  g_task_set_task_data(task.get(), call, nullptr);
  g_task_run_in_thread(task.get(), run_in_worker);
}

void Bridge::emit(std::string_view event, const Json& payload) {
  if (!view_) return;
  const char* shown = webkit_web_view_get_uri(view_);
  if (!shown || !is_app_origin(shown)) return;
  const Json detail = {{"event", event}, {"payload", payload}};
  const std::string script = "window.dispatchEvent(new CustomEvent(" + Json(kHostEvent).dump() +
                             ", { detail: " + detail.dump() + " }));";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace webview_shell
