#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "webview_shell/shell.hpp"

namespace webview_shell {
namespace {

struct App {
  const ShellOptions* options = nullptr;
  WebKitWebView* view = nullptr;
};

void answer_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  Response response = app->options->serve(webkit_uri_scheme_request_get_uri(request));
  auto* copy = g_malloc(response.body.size());
  std::copy(response.body.begin(), response.body.end(), static_cast<char*>(copy));
  GInputStream* stream = g_memory_input_stream_new_from_data(copy, static_cast<gssize>(response.body.size()), g_free);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership of headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
}

WebKitWebView* web_view_for_automation(WebKitAutomationSession*, gpointer data) {
  return static_cast<App*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kelvora");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(web_view_for_automation), data);
}

std::string user_dir(const char* base, const std::string& identifier) {
  return std::string(base) + "/" + identifier;
}

}  // namespace

int run(const ShellOptions& options) {
  gtk_init(nullptr, nullptr);
  App app{&options, nullptr};

  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", user_dir(g_get_user_data_dir(), options.identifier).c_str(),
      "base-cache-directory", user_dir(g_get_user_cache_dir(), options.identifier).c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer_scheme_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // WebKitWebDriver starts us with WEBKIT_INSPECTOR_SERVER set; only then is the view automated.
  const bool automated = options.automation_allowed && std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  if (automated) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }

  app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "is-controlled-by-automation", automated, nullptr));
  g_object_ref_sink(app.view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), options.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), options.window.width, options.window.height);
  gtk_window_set_decorated(GTK_WINDOW(window), options.window.decorations);
  gtk_widget_set_name(window, options.window.label.c_str());
  if (options.window.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window, visual);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(app.view, &clear);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(app.view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const std::string start = std::string(kAppOrigin) + "/" + options.window.start_path;
  webkit_web_view_load_uri(app.view, start.c_str());
  gtk_widget_show_all(window);
  gtk_main();

  g_object_unref(app.view);
  g_object_unref(context);
  return 0;
}

}  // namespace webview_shell
