// Answers a request of the web view on the application scheme from the asset table.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/assets.hpp"
#include "context/serving_policy.hpp"

namespace context {

struct Answer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The table path that answers a request: the URI without query and fragment, the origin, one
// trailing and one leading "/", percent-decoded; `index.html` when empty or off-origin.
std::string request_path(std::string_view origin, std::string_view uri);

// `origin` is the application origin (scheme and host) that request URIs begin with. Every answer
// names it in Access-Control-Allow-Origin; HTML answers carry the page's content security policy.
// An unknown route is answered with the start page; a lookup that still fails, with status 500.
Answer serve(const AssetTable& table, const ContentPolicy& policy, std::string_view origin, std::string_view uri);

}  // namespace context
