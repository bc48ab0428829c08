/*
 * Picks the Content-Type of an asset from its first bytes and, failing that, from its file
 * extension. content_type_for tries the signature table first, except for ".svg", and then the
 * extension table, which ends in "text/html" for anything unknown. The tables are constant, so the
 * result depends on the path and bytes alone.
 */
#include "context/serving_content_type.hpp"

#include <array>
#include <optional>
#include <utility>

namespace context {
namespace {

// `offset` is where the magic starts, since some formats put other data first: "WEBP" follows 8
// bytes, "ftyp" follows 4. The magics need the sv suffix because several contain NUL bytes, which
// would end a plain C string.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// Binary formats only: text formats carry no reliable signature and are typed by extension.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "\x00" "asm"sv, "application/wasm"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "\x1f\x8b"sv, "application/gzip"sv},
    Signature{4, "ftyp"sv, "video/mp4"sv},
};

// Extensions are compared exactly and in lower case. The array size must equal the number of rows:
// a spare row would have an empty extension, match files without one and give them an empty type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kExtensions{{
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"html", "text/html"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"txt", "text/plain"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"svg", "image/svg+xml"},
    {"rtf", "application/rtf"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
}};

// The first match wins. The length test comes first because substr throws when the offset is past
// the end.
std::optional<std::string_view> sniff(std::string_view bytes) {
  for (const Signature& s : kSignatures)
    if (bytes.size() >= s.offset + s.magic.size() && bytes.substr(s.offset, s.magic.size()) == s.magic) return s.type;
  return std::nullopt;
}

// The directory part is removed first, so "/v1.2/readme" has no extension. "a.tar.gz" gives "gz".
std::string_view last_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string_view by_extension(std::string_view path) {
  const std::string_view ext = last_extension(path);
  for (const auto& [known, type] : kExtensions)
    if (ext == known) return type;
  return "text/html";
}

}  // namespace

std::string content_type_for(std::string_view path, std::string_view bytes) {
  // Decided by name before any signature is tried, so the leading bytes of an ".svg" file cannot
  // change its type.
  if (last_extension(path) == "svg") return std::string(by_extension(path));
  if (auto sniffed = sniff(bytes)) return std::string(*sniffed);
  return std::string(by_extension(path));
}

}  // namespace context
