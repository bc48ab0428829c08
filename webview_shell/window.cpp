// The window `main`: an undecorated, transparent GTK window holding the web view. Without system
// decorations there are no resize borders, so presses near the edge start a resize drag here;
// `start_dragging` moves the window with the last button press the web view saw.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdkx.h>

#include "gobject.hpp"
#include "internal.hpp"

namespace webview_shell {
namespace {

// Measured from the edges of the web view. In a view 900 wide, x from 0 up to but not including 6
// is the left border and x from 894 on is the right one; 893.9 still belongs to the page.
constexpr int kEdge = 6;  // px of the border that resize

// Joins one GTK window to the `Window` interface. GTK may destroy the window before this object
// goes, so window_ doubles as the sign that it still exists: on_destroy clears it and the
// destructor checks it. The signal handlers receive `this` as plain data, so the object must stay
// at one address while they are connected.
class MainWindow final : public Window {
 public:
  // `context.window` and `context.icon` are dereferenced unchecked and must be set. The web
  // context and the content manager are handed over at construction, and the view is configured
  // and attached to the bridge before the first load, so the navigation and permission handlers
  // already apply to the start page.
  MainWindow(App& app, const ::context::AppContext& context, WebKitWebContext* web_context, Bridge& bridge,
             bool development, std::function<void()> on_destroyed)
      : app_(app), on_destroyed_(std::move(on_destroyed)) {
    const ::context::WindowConfig& config = *context.window;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, std::string(config.title).c_str());
    gtk_window_set_default_size(window_, config.width, config.height);
    gtk_window_set_decorated(window_, config.decorations);
    gtk_window_set_resizable(window_, config.resizable);
    gtk_widget_set_name(GTK_WIDGET(window_), std::string(config.label).c_str());
    set_icon(*context.icon);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                         bridge.content_manager(), "is-controlled-by-automation",
                                         webkit_web_context_is_automation_allowed(web_context), nullptr));
    configure_web_view(view_, development);
    bridge.attach(view_);
    // The visual has to be chosen before the window is realized, hence before it is shown below. A
    // screen without an RGBA visual skips that step only. Both layers must be clear: app-paintable
    // stops GTK from drawing the theme background, and the view gets a background of alpha 0.
    if (config.transparent) {
      if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_))))
        gtk_widget_set_visual(GTK_WIDGET(window_), visual);
      gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
      const GdkRGBA clear{0, 0, 0, 0};
      webkit_web_view_set_background_color(view_, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    // Motion events are needed with no button held, as the resize cursor must appear on mere
    // hovering.
    gtk_widget_add_events(GTK_WIDGET(view_), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    // Handlers connected here run ahead of WebKit's own handling of the event, so returning TRUE
    // keeps a press or a motion from the page and FALSE lets it through.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_press), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    // `window.close()` and automation sessions ending close the view; the window goes with it.
    g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_window_close), window_);

    const std::string start = std::string(kAppOrigin) + "/" + std::string(config.start_page);
    webkit_web_view_load_uri(view_, start.c_str());
    // Requested before the window is shown, so it can come up maximized instead of growing
    // afterwards.
    if (config.maximized) gtk_window_maximize(window_);
    if (config.visible) gtk_widget_show_all(GTK_WIDGET(window_));
  }

  // The handlers are disconnected first, so this way of destroying the window does not run
  // on_destroyed_. When GTK has already destroyed it, window_ is null and there is nothing left to
  // do.
  ~MainWindow() override {
    if (window_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(GTK_WIDGET(window_));
    }
  }

  void minimize() override { gtk_window_iconify(window_); }
  void unminimize() override { gtk_window_deiconify(window_); }

  // On X11 a window manager may refuse focus to a request whose timestamp is missing or old, so
  // the current server time is fetched. Other backends, and a window not yet realized, use
  // GDK_CURRENT_TIME.
  void focus() override {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    const guint32 now = gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(window_, now);
  }

  void toggle_maximize() override {
    gtk_window_is_maximized(window_) ? gtk_window_unmaximize(window_) : gtk_window_maximize(window_);
  }

  // Requests the close through GTK's delete-event; when that is not stopped, the window is
  // destroyed and on_destroy runs.
  void close() override { gtk_window_close(window_); }

  // The call arrives after the press has been handled, so the button, root position and time GDK
  // needs come from what on_press stored. A time of 0 means no press has been seen yet, and
  // nothing happens.
  void start_dragging() override {
    if (!last_press_.time) return;
    gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_.button), last_press_.x_root,
                               last_press_.y_root, last_press_.time);
  }

  WindowState state() const override {
    WindowState s;
    gtk_window_get_size(window_, &s.width, &s.height);
    gtk_window_get_position(window_, &s.x, &s.y);
    s.maximized = gtk_window_is_maximized(window_);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // Before the window is realized there is no GdkWindow, and it counts as neither minimized nor
    // fullscreen.
    const GdkWindowState flags = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
    s.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
    s.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    s.focused = gtk_window_is_active(window_);
    // GTK still calls an iconified window visible, so minimized is excluded explicitly.
    s.visible = gtk_widget_is_visible(GTK_WIDGET(window_)) && !s.minimized;
    s.scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    return s;
  }

  void toggle_devtools() override {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
    // The inspector counts as open when it is docked or has a view of its own, which covers a
    // separate window too.
    if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
  }

 private:
  struct Press {
    guint button = 0;
    gint x_root = 0, y_root = 0;
    guint32 time = 0;
  };

  // The rows are packed RGBA, 8 bits per channel: four bytes per pixel and no padding, hence a row
  // stride of kIconSize * 4.
  void set_icon(const ::context::IconPixels& pixels) {
    // The pixels are static data, so the pixbuf may point at them without a copy.
    auto icon = g::adopt(gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, ::context::kIconSize,
                                                  ::context::kIconSize, ::context::kIconSize * 4, nullptr, nullptr));
    gtk_window_set_icon(window_, icon.get());
  }

  // Which border the pointer is on, if the window can be resized there.
  bool edge_at(double x, double y, GdkWindowEdge* edge) const {
    if (gtk_window_is_maximized(window_) || !gtk_window_get_resizable(window_)) return false;
    const int w = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
    const int h = gtk_widget_get_allocated_height(GTK_WIDGET(view_));
    // Two flags together make a corner. In a 900 by 700 view, the point (3, 698) is left and
    // bottom, giving SOUTH_WEST; (450, 698) is bottom alone, giving SOUTH. `edge` is written only
    // when the result is true.
    const bool left = x < kEdge, right = x >= w - kEdge, top = y < kEdge, bottom = y >= h - kEdge;
    if (!(left || right || top || bottom)) return false;
    *edge = top ? (left ? GDK_WINDOW_EDGE_NORTH_WEST : right ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH)
          : bottom ? (left ? GDK_WINDOW_EDGE_SOUTH_WEST : right ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH)
          : left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST;
    return true;
  }

  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    // A double click also delivers GDK_2BUTTON_PRESS after its ordinary presses; only the ordinary
    // ones are recorded.
    if (event->type != GDK_BUTTON_PRESS) return FALSE;
    // Stored for every button and position, before the border test, since start_dragging may
    // follow a press that goes on to the page.
    self->last_press_ = {event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                         event->time};
    GdkWindowEdge edge;
    if (event->button != GDK_BUTTON_PRIMARY || !self->edge_at(event->x, event->y, &edge)) return FALSE;
    gtk_window_begin_resize_drag(self->window_, edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
  }

  static gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    GdkWindowEdge edge;
    if (!self->edge_at(event->x, event->y, &edge)) return FALSE;  // the page sets its own cursor
    // Indexed by GdkWindowEdge, so the order must match that enum: north-west, north, north-east,
    // west, east, south-west, south, south-east. SOUTH_WEST is 5 and picks GDK_BOTTOM_LEFT_CORNER.
    static constexpr GdkCursorType kCursors[] = {GDK_TOP_LEFT_CORNER, GDK_TOP_SIDE,    GDK_TOP_RIGHT_CORNER,
                                                 GDK_LEFT_SIDE,       GDK_RIGHT_SIDE,  GDK_BOTTOM_LEFT_CORNER,
                                                 GDK_BOTTOM_SIDE,     GDK_BOTTOM_RIGHT_CORNER};
    GdkWindow* gdk = gtk_widget_get_window(widget);
    auto cursor = g::adopt(gdk_cursor_new_for_display(gdk_window_get_display(gdk), kCursors[edge]));
    gdk_window_set_cursor(gdk, cursor.get());
    return TRUE;  // keep the page from resetting the cursor while on the border
  }

  // Configure events also come for plain moves, and state events for focus changes or minimizing.
  // Comparing with the last reported size and maximized flag keeps those from reaching the page:
  // moving a 900 by 700 window emits nothing, maximizing it does.
  void notify_resized() {
    const WindowState s = state();
    if (s.width == reported_.width && s.height == reported_.height && s.maximized == reported_.maximized) return;
    // Remembered before emitting, so a further event with the same values finds nothing new.
    reported_ = s;
    app_.emit(kResizedEvent, {{"width", s.width}, {"height", s.height}, {"maximized", s.maximized}});
  }

  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<MainWindow*>(data)->notify_resized();
    return FALSE;
  }

  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
    static_cast<MainWindow*>(data)->notify_resized();
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    // Cleared before the callback, so the destructor will not destroy the window a second time.
    self->window_ = nullptr;
    if (self->on_destroyed_) self->on_destroyed_();
  }

  App& app_;
  std::function<void()> on_destroyed_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  Press last_press_;
  WindowState reported_;
};

}  // namespace

std::unique_ptr<Window> create_main_window(App& app, const ::context::AppContext& context,
                                           WebKitWebContext* web_context, Bridge& bridge, bool development,
                                           std::function<void()> on_destroyed) {
  return std::make_unique<MainWindow>(app, context, web_context, bridge, development, std::move(on_destroyed));
}

}  // namespace webview_shell
