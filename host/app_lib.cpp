#include "host/app_lib.hpp"

#include "context/assets.hpp"
#include "context/serving.hpp"
#include "webview_shell/shell.hpp"

namespace app_lib {

int run(const BuildFlavour& flavour) {
  webview_shell::ShellOptions options;
  options.identifier = "com.brantwell.kelvora";
  options.window.title = "Kelvora";
  options.automation_allowed = flavour.development;
  options.serve = [policy = context::ContentPolicy::configured(flavour.development)](std::string_view uri) {
    auto answer = context::serve(context::embedded_assets(), policy, webview_shell::kAppOrigin, uri);
    return webview_shell::Response{answer.status, std::move(answer.content_type), std::move(answer.headers),
                                   std::move(answer.body)};
  };
  return webview_shell::run(options);
}

}  // namespace app_lib
