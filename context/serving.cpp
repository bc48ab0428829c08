/*
 * Answers a web view's request from the asset table. The URI is reduced to a relative path, the
 * path is tried against several table keys, and the asset found is decompressed and given a
 * content type. An HTML page also gets a content security policy, built from the script hashes in
 * the table and from nonces written into the page. Because that step edits the body, it has to run
 * before the body is moved into the answer.
 */
#include "context/serving.hpp"

#include "context/serving_content_type.hpp"

namespace context {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at `s[i]`, or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const auto cont = [&](std::size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char lead = b(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((lead == 0xE0 && b(1) < 0xA0) || (lead == 0xED && b(1) > 0x9F)) return 0;  // overlong, surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if ((lead == 0xF0 && b(1) < 0x90) || (lead == 0xF4 && b(1) > 0x8F)) return 0;
    return 4;
  }
  return 0;
}

// Percent-decodes `s`; bytes that do not form valid UTF-8 become U+FFFD.
std::string percent_decode(std::string_view s) {
  std::string bytes;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An incomplete or non-hex escape such as "%zz" is kept as it stands. Decoding happens once,
    // so "%2541" gives "%41".
    if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2])));
      i += 2;
    } else {
      bytes.push_back(s[i]);
    }
  }
  // UTF-8 is checked in a second pass because one character can span several escapes: "%C3%A9" is
  // a single "é".
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = utf8_sequence(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so valid text after a broken sequence survives: E2 82 41 becomes
      // two replacement characters and "A".
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

// For "docs" the order is "/docs", "/docs.html", "/docs/index.html". An unknown path falls back to
// the start page, so null means the table lacks that too.
const Asset* resolve(const AssetTable& table, const std::string& path) {
  for (const std::string& candidate : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"})
    if (const Asset* asset = table.find(candidate)) return asset;
  return table.find("/index.html");
}

}  // namespace

std::string request_path(std::string_view origin, std::string_view uri) {
  // Cut before decoding, so an encoded "%3F" remains part of the path.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string_view path;
  // "kelvora://localhostile/x" is not on the origin: the origin must end where the path begins.
  if (uri.substr(0, origin.size()) == origin && (uri.size() == origin.size() || uri[origin.size()] == '/'))
    path = uri.substr(origin.size());
  // Example: "/a/b/" becomes "/a/b", and "a/b" once the leading slash goes. A URI off the origin
  // leaves the path empty and ends up as "index.html".
  if (ends_with(path, "/")) path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  return decoded.empty() ? "index.html" : decoded;
}

Answer serve(const AssetTable& table, const ContentPolicy& policy, std::string_view origin, std::string_view uri) {
  const std::string path = request_path(origin, uri);
  const Asset* asset = resolve(table, path);
  auto body = asset ? decompress(*asset) : std::nullopt;
  if (!body) return {500, "text/plain", {}, "asset not found: " + path};

  // The type follows the asset's own path, so a request for "docs" answered by "/docs.html" is
  // typed as HTML.
  Answer answer{200, content_type_for(asset->path, *body), {}, {}};
  // The type also goes in the header map: a web view that takes the answer's headers wholesale
  // would otherwise hand scripts a response without Content-Type (the router checks it).
  answer.headers = {{"Content-Type", answer.content_type}, {"Access-Control-Allow-Origin", std::string(origin)}};
  if (ends_with(asset->path, ".html")) {
    std::vector<std::string_view> hashes = table.global_script_hashes();
    const auto own = table.page_script_hashes(asset->path);
    hashes.insert(hashes.end(), own.begin(), own.end());
    answer.headers.emplace_back("Content-Security-Policy", policy.render_for_page(*body, hashes));
  }
  answer.body = std::move(*body);
  return answer;
}

}  // namespace context
