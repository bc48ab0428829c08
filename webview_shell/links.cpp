#include "webview_shell/links.hpp"

#include <glib.h>

#include <string>

namespace webview_shell {

bool is_openable_link(std::string_view url) {
  static constexpr const char* kOpenable[] = {"http", "https", "mailto", "tel"};
  gchar* scheme = g_uri_parse_scheme(std::string(url).c_str());
  bool openable = false;
  for (const char* allowed : kOpenable) openable = openable || (scheme && g_ascii_strcasecmp(scheme, allowed) == 0);
  g_free(scheme);
  // A web link must name a host; "https:foo" is not one.
  if (openable && (url.size() > 4 && g_ascii_strncasecmp(url.data(), "http", 4) == 0))
    openable = url.find("://") != std::string_view::npos;
  return openable;
}

}  // namespace webview_shell
