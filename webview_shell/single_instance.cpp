// Single instance: the first process owns `<identifier>.SingleInstance` on the session bus and
// serves `org.SingleInstance.DBus.ExecuteCallback`; a later launch finds the name taken, calls the
// method with its arguments and working directory, and ends with status 0.
//
// The method call is dispatched on the main loop (the object is registered from the main thread),
// so the hand-over callback may touch the window directly. At exit the name is released at once,
// so a new launch can claim it without waiting for the bus to notice this process is gone.
#include <gio/gio.h>
#include <unistd.h>


#include "gobject.hpp"
#include "internal.hpp"
#include "webview_shell/log.hpp"
#include "webview_shell/services.hpp"

namespace webview_shell::services {
namespace {

constexpr const char* kInterface = "org.SingleInstance.DBus";
constexpr const char* kIntrospection = R"XML(<node>
  <interface name="org.SingleInstance.DBus">
    <method name="ExecuteCallback">
      <arg name="argv" type="as" direction="in"/>
      <arg name="cwd" type="s" direction="in"/>
    </method>
  </interface>
</node>)XML";
constexpr guint32 kDoNotQueue = 4;  // RequestName: neither replace the owner nor allow replacement
constexpr guint32 kPrimaryOwner = 1;
// Upper limit on how long a later launch waits for the running one to answer.
constexpr int kHandOverTimeoutMs = 10000;

// Shared by the service's start and stop steps and by the D-Bus method handler. A set bus means
// there is a connection to release; registration is 0 while no object is exported.
struct State {
  HandOver hand_over;
  App* app = nullptr;
  std::string bus_name;
  g::Object<GDBusConnection> bus;
  guint registration = 0;
};

// D-Bus strings must be valid UTF-8, so a directory name that is not is sent as an empty text.
std::string own_cwd() {
  g::String cwd(g_get_current_dir());
  return cwd && g_utf8_validate(cwd.get(), -1, nullptr) ? cwd.get() : "";
}

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer data) {
  auto* state = static_cast<State*>(data);
  if (g_strcmp0(method, "ExecuteCallback") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
    return;
  }
  GVariantIter* iter = nullptr;
  const gchar* cwd = nullptr;
  // The "&s" format lends pointers into parameters instead of copying, which is why the arguments
  // and directory are copied into C++ strings before the invocation is answered.
  g_variant_get(parameters, "(as&s)", &iter, &cwd);
  std::vector<std::string> argv;
  const gchar* arg = nullptr;
  while (g_variant_iter_next(iter, "&s", &arg)) argv.emplace_back(arg);
  g_variant_iter_free(iter);
  std::string directory = cwd ? cwd : "";
  // Answering consumes the invocation, so neither it nor the borrowed texts may be used below.
  // Doing it before the callback lets the later launch end without waiting for the window work.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  KELVORA_LOG(log::Level::info, "single_instance", "a later launch handed over");
  if (state->hand_over && state->app) state->hand_over(*state->app, argv, directory);
}

// Runs in the later launch, on a fresh connection since claim has already dropped its own. Failure
// to connect is silent, because the caller exits either way.
void hand_over_to_running(const std::string& address, const std::string& bus_name, const std::string& path) {
  g::Error error;
  auto bus = g::adopt(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!bus) return;
  std::vector<std::string> args = own_command_line();
  GVariantBuilder argv;
  g_variant_builder_init(&argv, G_VARIANT_TYPE("as"));
  for (const std::string& a : args) g_variant_builder_add(&argv, "s", a.c_str());
  const std::string cwd = own_cwd();
  // Whatever the running instance answers, or fails to, this launch ends.
  g::Variant reply = g::Variant::adopt(g_dbus_connection_call_sync(
      bus.get(), bus_name.c_str(), path.c_str(), kInterface, "ExecuteCallback",
      g_variant_new("(ass)", &argv, cwd.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kHandOverTimeoutMs, nullptr,
      nullptr));
}

// Decides how this launch goes on. A malformed name or a missing bus address is a failure; an
// unreachable bus or a failed name request lets the program start unprotected; owning the name
// proceeds normally; any other answer hands over and exits.
InitOutcome claim(State& state, App& app) {
  state.app = &app;
  const std::string_view identifier = app.context().identity->identifier;
  state.bus_name = single_instance_bus_name(identifier);
  const std::string path = single_instance_object_path(identifier);
  if (!g_dbus_is_name(state.bus_name.c_str()) || !g_variant_is_object_path(path.c_str()))
    return InitOutcome::failed("malformed bus name or object path");

  g::Error error;
  g::String address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!address) return InitOutcome::failed(std::string("no session bus address: ") + error.message());

  g::Error connect_error;
  // A private connection, not GIO's shared one, so it can be closed here without affecting other
  // users of the session bus, and losing the bus does not end the process as it does by default
  // with the shared one.
  state.bus = g::adopt(g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, connect_error.out()));
  if (!state.bus) {
    KELVORA_LOG(log::Level::warn, "single_instance",
                std::string("session bus unreachable, starting without single-instance protection: ") +
                    connect_error.message());
    return InitOutcome::proceed();
  }

  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {on_method, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a launch that finds the name taken
  // also finds the method there. The handler receives the plain address of state, which must stay
  // valid until the object is unregistered.
  state.registration = g_dbus_connection_register_object(state.bus.get(), path.c_str(), node->interfaces[0], &vtable,
                                                         &state, nullptr, nullptr);
  // The registration keeps its own reference to the interface description, so the parsed node can
  // go.
  g_dbus_node_info_unref(node);

  g::Error request_error;
  g::Variant reply = g::Variant::adopt(g_dbus_connection_call_sync(
      state.bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", state.bus_name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, request_error.out()));
  if (!reply) {
    KELVORA_LOG(log::Level::warn, "single_instance", std::string("could not request the bus name: ") + request_error.message());
    // The connection stays open here, so release still runs its steps at exit.
    return InitOutcome::proceed();
  }
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  // With the do-not-queue flag the bus answers 1 when this process became the owner; if the name
  // is taken it refuses at once instead of putting this process in line for it.
  if (answer == kPrimaryOwner) return InitOutcome::proceed();

  // Another instance owns the name: hand over and leave.
  if (state.registration) g_dbus_connection_unregister_object(state.bus.get(), state.registration);
  state.registration = 0;
  // With the connection cleared, a later release finds nothing to do.
  state.bus = {};
  hand_over_to_running(address.get(), state.bus_name, path);
  return InitOutcome::exit_now();
}

// Does nothing when claim never connected or has handed over, and a second call is harmless
// because the connection is cleared at the end. The object goes first, then the name; errors are
// ignored, as the process is ending anyway.
void release(State& state) {
  if (!state.bus) return;
  if (state.registration) g_dbus_connection_unregister_object(state.bus.get(), state.registration);
  g::Variant reply = g::Variant::adopt(g_dbus_connection_call_sync(
      state.bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", state.bus_name.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      nullptr));
  g_dbus_connection_flush_sync(state.bus.get(), nullptr, nullptr);
  KELVORA_LOG(log::Level::info, "single_instance", "released " + state.bus_name);
  state.bus = {};
}

}  // namespace

std::string single_instance_bus_name(std::string_view identifier) {
  return std::string(identifier) + ".SingleInstance";
}

// Object paths separate their parts with slashes and do not allow hyphens, though bus names do.
// "com.example.my-app" becomes "/com/example/my_app/SingleInstance". Both launches must derive the
// same path, or the call would miss the object.
std::string single_instance_object_path(std::string_view identifier) {
  std::string path = "/" + single_instance_bus_name(identifier);
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

// Both lambdas share ownership of one State, so it lives as long as the service holds either of
// them, and the address registered with D-Bus stays the same even if the Service is copied. An
// empty hand_over is allowed: later launches still end, but nothing is called here.
Service single_instance(HandOver hand_over) {
  auto state = std::make_shared<State>();
  state->hand_over = std::move(hand_over);
  return Service{"single-instance",
                 {},
                 [state](App& app) { return claim(*state, app); },
                 [state](App&) { release(*state); }};
}

}  // namespace webview_shell::services
