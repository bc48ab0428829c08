// What the pages need of the web view beyond showing them: storage that survives a restart,
// downloads into the Downloads folder, printing windows, the camera and clipboard for the
// application's own origin only, and navigation that never leaves the application.
#include <glib/gstdio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compat.hpp"
#include "gobject.hpp"
#include "internal.hpp"
#include "webview_shell/links.hpp"
#include "webview_shell/log.hpp"

namespace webview_shell {
namespace {

namespace fs = std::filesystem;

// Pages of the application, and the blank and blob documents they open for printing.
bool may_show(std::string_view uri) {
  return is_app_origin(uri) || uri == "about:blank" || uri.substr(0, 5) == "blob:" || uri == "about:srcdoc";
}

void hand_to_desktop(std::string_view uri) {
  if (auto opened = open_external(uri); !opened)
    KELVORA_LOG(log::Level::warn, "webview_shell", "refused to open a link: " + opened.error());
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && may_show(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (uri) hand_to_desktop(uri);
  return TRUE;
}

gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* shown = webkit_web_view_get_uri(view);
  const bool own_page = shown && is_app_origin(shown);
  bool allow = false;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    allow = own_page && webkit_user_media_permission_is_for_video_device(media) &&
            !webkit_user_media_permission_is_for_display_device(media);
  } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request) || compat::is_clipboard_request(request)) {
    allow = own_page;
  }
  allow ? webkit_permission_request_allow(request) : webkit_permission_request_deny(request);
  return TRUE;
}

void show_popup(WebKitWebView* popup, gpointer) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(popup));
  gtk_widget_show_all(window);
}

void close_popup(WebKitWebView* popup, gpointer) {
  if (GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(popup)); GTK_IS_WINDOW(window))
    gtk_widget_destroy(window);
}

// `window.open` of the application's own pages and of blob documents, used for printing; any
// other address goes to the desktop's browser.
GtkWidget* create_popup(WebKitWebView* opener, WebKitNavigationAction* action, gpointer data) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && *uri && !may_show(uri)) {
    hand_to_desktop(uri);
    return nullptr;
  }
  GtkWidget* popup = webkit_web_view_new_with_related_view(opener);
  configure_web_view(WEBKIT_WEB_VIEW(popup), static_cast<bool>(GPOINTER_TO_INT(data)));
  g_signal_connect(popup, "ready-to-show", G_CALLBACK(show_popup), nullptr);
  g_signal_connect(popup, "close", G_CALLBACK(close_popup), nullptr);
  return popup;
}

// Downloads land in the Downloads folder under their suggested name, never over an existing file.
gboolean choose_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  fs::path dir = downloads ? fs::path(downloads) : fs::path(g_get_home_dir()) / "Downloads";
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  fs::path name = fs::path(suggested && *suggested ? suggested : "download").filename();
  if (name.empty() || name == "." || name == "..") name = "download";
  fs::path target = dir / name;
  for (int n = 1; fs::exists(target, ignored); ++n)
    target = dir / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
  g::String uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri.get());
  return TRUE;
}

void on_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(choose_destination), nullptr);
}

}  // namespace

WebKitWebContext* create_web_context(const ::context::AppDirectories& dirs, bool automation) {
  // Local storage, session storage and IndexedDB live under the application's data directory.
  const std::string data = (dirs.data / "webview").string();
  const std::string cache = (dirs.cache / "webview").string();
  auto manager = g::adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                          cache.c_str(), nullptr));
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(web_context, "download-started", G_CALLBACK(on_download), nullptr);
  if (automation) webkit_web_context_set_automation_allowed(web_context, TRUE);
  return web_context;
}

void configure_web_view(WebKitWebView* view, bool development) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  g_object_set(settings, "enable-developer-extras", development, "enable-media-stream", TRUE,
               "enable-mediasource", TRUE, "javascript-can-access-clipboard", TRUE, "enable-fullscreen", TRUE,
               "enable-html5-local-storage", TRUE, "enable-html5-database", TRUE,
               "javascript-can-open-windows-automatically", TRUE, "allow-file-access-from-file-urls", FALSE,
               "allow-universal-access-from-file-urls", FALSE, nullptr);
  // A test hook of development builds only: with KELVORA_TEST_MOCK_CAMERA set, the camera is
  // WebKit's own mock device, so the scanner can be tested on a machine without one.
  const char* mock_camera = std::getenv("KELVORA_TEST_MOCK_CAMERA");
  if (development && mock_camera != nullptr && *mock_camera != '\0')
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(create_popup), GINT_TO_POINTER(development));
}

Result<bool> open_external(std::string_view url) {
  if (!is_openable_link(url)) return fail<bool>(std::string(kLinkRefused));
  g::Error error;
  if (!g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, error.out()))
    return fail<bool>(std::string("could not open the link: ") + error.message());
  return true;
}

}  // namespace webview_shell
