// Which links the program hands to the desktop's default handler.
#pragma once

#include <string_view>

namespace webview_shell {

// True for http, https, mailto and tel URLs (scheme case ignored); everything else, file and
// javascript URLs included, stays refused.
bool is_openable_link(std::string_view url);

inline constexpr std::string_view kLinkRefused = "only http, https, mailto and tel links can be opened";

}  // namespace webview_shell
