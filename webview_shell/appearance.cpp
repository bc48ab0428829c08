// The desktop's light/dark preference, read from the settings portal and followed while the
// program runs. GTK's dark-theme preference is what WebKit reports as `prefers-color-scheme`.
#include <gio/gio.h>

#include "gobject.hpp"
#include "internal.hpp"

namespace webview_shell {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// 1 prefers dark, 2 prefers light, 0 no preference (then the GTK theme decides).
// The portal's Read wraps the value in one more variant than SettingChanged does.
void apply(GVariant* value) {
  g::Variant outer, inner;
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    outer = g::Variant::adopt(g_variant_get_variant(value));
    value = outer.get();
  }
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    inner = g::Variant::adopt(g_variant_get_variant(value));
    value = inner.get();
  }
  if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", g_variant_get_uint32(value) == 1,
               nullptr);
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
  g::Error error;
  g::Variant reply = g::Variant::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  if (!reply) return;  // no portal: keep the GTK theme's own choice
  g::Variant inner = g::Variant::adopt(g_variant_get_child_value(reply.get(), 0));
  apply(inner.get());
}

void on_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer) {
  const gchar* name_space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_strcmp0(name_space, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0) apply(value);
  if (value) g_variant_unref(value);
}

}  // namespace

struct Appearance::State {
  g::Object<GDBusConnection> bus;
  guint subscription = 0;
};

Appearance::Appearance() : state_(std::make_unique<State>()) {
  state_->bus = g::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!state_->bus) return;
  state_->subscription = g_dbus_connection_signal_subscribe(
      state_->bus.get(), kPortal, kSettings, "SettingChanged", kPortalPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      on_changed, nullptr, nullptr);
  g_dbus_connection_call(state_->bus.get(), kPortal, kPortalPath, kSettings, "Read",
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, on_read, nullptr);
}

Appearance::~Appearance() {
  if (state_->bus && state_->subscription) g_dbus_connection_signal_unsubscribe(state_->bus.get(), state_->subscription);
}

}  // namespace webview_shell
