#include "context/serving.hpp"

namespace context {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string request_path(std::string_view origin, std::string_view uri) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (uri.substr(0, origin.size()) != origin) return {};
  std::string_view path = uri.substr(origin.size());
  if (ends_with(path, "/")) path.remove_suffix(1);
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path.empty() ? "index.html" : path);
}

const Asset* resolve(const AssetTable& table, const std::string& path) {
  for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"})
    if (const Asset* asset = table.find(candidate)) return asset;
  return table.find("/index.html");
}

std::string content_type_for(std::string_view path) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".js", "text/javascript"}, {".mjs", "text/javascript"}, {".css", "text/css"},
      {".html", "text/html"},     {".json", "application/json"}, {".txt", "text/plain"},
      {".svg", "image/svg+xml"},  {".png", "image/png"},          {".woff2", "font/woff2"},
      {".wasm", "application/wasm"}, {".ico", "image/vnd.microsoft.icon"}};
  for (const auto& [ext, type] : kTypes)
    if (ends_with(path, ext)) return std::string(type);
  return "text/html";
}

}  // namespace

Answer serve(const AssetTable& table, std::string_view origin, std::string_view uri) {
  const std::string path = request_path(origin, uri);
  const Asset* asset = resolve(table, path);
  auto body = asset ? decompress(*asset) : std::nullopt;
  if (!body) return {500, "text/plain", {}, "asset not found: " + path};
  return {200, content_type_for(asset->path), {{"Access-Control-Allow-Origin", std::string(origin)}}, std::move(*body)};
}

}  // namespace context
