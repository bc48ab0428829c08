// Every difference between WebKitGTK versions that the shell depends on, in one place.
#pragma once

#include <webkit2/webkit2.h>

namespace webview_shell::compat {

// Script messages with reply, handing over a JSCValue, exist from 2.40 (the 2.39 previews passed a
// JavascriptResult); the bridge is built on them.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is required (script messages with reply)"
#endif

// Clipboard permission requests exist from 2.42; older versions never ask.
#if WEBKIT_CHECK_VERSION(2, 42, 0)
inline bool is_clipboard_request(WebKitPermissionRequest* request) {
  return WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request);
}
#else
inline bool is_clipboard_request(WebKitPermissionRequest*) { return false; }
#endif

}  // namespace webview_shell::compat
