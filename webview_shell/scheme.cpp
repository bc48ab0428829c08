// The application scheme: every request of the web view on `kelvora://localhost` is answered from
// the asset table.
#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>

#include "context/serving.hpp"
#include "gobject.hpp"
#include "internal.hpp"

namespace webview_shell {
namespace {

// Runs once for each request on the scheme; data is the context given at registration. The body,
// status, content type and headers all come from serve, and this function only carries them over
// into WebKit's response objects.
void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<const ::context::AppContext*>(data);
  ::context::Answer response =
      ::context::serve(*context->assets, *context->policy, kAppOrigin, webkit_uri_scheme_request_get_uri(request));

  const gsize size = response.body.size();
  // The body is copied because response dies when this function returns, while the stream may be
  // read later. The stream holds its own reference to the bytes, so ours can be dropped.
  GBytes* bytes = g_bytes_new(response.body.data(), size);
  auto stream = g::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto reply = g::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

std::string origin_of(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return {};
  const auto host_end = uri.find_first_of("/?#", scheme_end + 3);
  std::string origin(uri.substr(0, host_end));
  std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return std::tolower(c); });
  return origin;
}

// The whole origin must be equal, so a longer host name that merely begins like the application's,
// or an added port, does not pass.
bool is_app_origin(std::string_view uri) { return origin_of(uri) == kAppOrigin; }

void register_app_scheme(WebKitWebContext* web_context, const ::context::AppContext& context) {
  const std::string scheme(kAppScheme);
  // Only the address of context is kept, with no destroy notify, so it must outlive the web
  // context's use of the scheme.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), answer,
                                         const_cast<::context::AppContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace webview_shell
