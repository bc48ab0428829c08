// Answers a request of the web view on the application scheme from the asset table.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/assets.hpp"

namespace context {

struct Answer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// `origin` is the application origin (scheme and host) that request URIs begin with.
Answer serve(const AssetTable& table, std::string_view origin, std::string_view uri);

}  // namespace context
