// The web-view application shell: one GTK window holding a WebKitGTK web view, whose pages are
// answered from the program's own URI scheme. It knows nothing of the business.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webview_shell {

// The URI scheme of application content; pages live under `kelvora://localhost/`.
inline constexpr std::string_view kAppScheme = "kelvora";
inline constexpr std::string_view kAppOrigin = "kelvora://localhost";

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Answers one request on the application scheme; `uri` is the full request URI.
using SchemeHandler = std::function<Response(std::string_view uri)>;

struct WindowOptions {
  std::string label = "main";
  std::string title;
  int width = 1200;
  int height = 800;
  bool decorations = false;
  bool transparent = true;
  std::string start_path = "index.html";
};

struct ShellOptions {
  std::string identifier;  // names the per-user data and cache directories
  WindowOptions window;
  SchemeHandler serve;
  // Development and test builds only: lets WebKitWebDriver drive the window.
  bool automation_allowed = false;
};

// Runs the event loop until the last window closes. Returns the process exit status.
int run(const ShellOptions& options);

}  // namespace webview_shell
