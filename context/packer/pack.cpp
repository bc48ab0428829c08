/*
 * Turns a set of files into one byte string: a header, the compressed entries sorted by key, the
 * hashes of the ".js" files, then one hash list per ".html" page. pack drives the work and appends
 * the sections in that order, writing numbers through put_u32 and length-prefixed text through
 * put_str. Hashes are taken from the uncompressed bytes, because that is the text a browser
 * hashes. Nothing is kept between calls, and one entry that fails to compress ends the run with no
 * blob.
 */
#include "pack.hpp"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "context/blob_format.hpp"

namespace context::packer {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The cast to unsigned char is needed: tolower is undefined for negative values other than EOF,
// and bytes above 0x7F are negative where char is signed.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Case-insensitive search for an ASCII needle.
std::size_t find_ci(std::string_view haystack, std::string_view needle, std::size_t from) {
  // Clamping keeps the start iterator inside the text when `from` lies past the end; the search
  // then finds nothing.
  auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(std::min(from, haystack.size())),
                        haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return lower(a) == lower(b); });
  return it == haystack.end() ? std::string_view::npos : static_cast<std::size_t>(it - haystack.begin());
}

// An `end` left at npos means the text ran out before the tag was closed.
struct OpeningTag {
  std::size_t end = std::string_view::npos;  // just past the closing ">"
  bool has_src = false;
};

// Reads the attributes of a tag whose name ends at `pos`, up to its ">".
OpeningTag read_attributes(std::string_view html, std::size_t pos) {
  OpeningTag tag;
  while (pos < html.size()) {
    while (pos < html.size() && (is_space(html[pos]) || html[pos] == '/')) ++pos;
    if (pos >= html.size()) break;
    if (html[pos] == '>') {
      tag.end = pos + 1;
      return tag;
    }
    // A stray "=" gives an empty name here but is consumed below, so each pass still moves
    // forward.
    const std::size_t name_start = pos;
    while (pos < html.size() && !is_space(html[pos]) && html[pos] != '=' && html[pos] != '>' && html[pos] != '/') ++pos;
    std::string name(html.substr(name_start, pos - name_start));
    std::transform(name.begin(), name.end(), name.begin(), lower);
    // The whole lowercased name is compared, so "SRC" counts and "data-src" does not.
    if (name == "src") tag.has_src = true;
    while (pos < html.size() && is_space(html[pos])) ++pos;
    if (pos < html.size() && html[pos] == '=') {
      ++pos;
      while (pos < html.size() && is_space(html[pos])) ++pos;
      if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
        // A quoted value is skipped as a unit, so the ">" in data-x="a>b" does not end the tag. A
        // missing closing quote moves to the end of the text and leaves `end` at npos.
        const std::size_t close = html.find(html[pos], pos + 1);
        pos = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>') ++pos;
      }
    }
  }
  return tag;
}

// Writes the low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_str(std::string& out, std::string_view s) {
  put_u32(out, static_cast<std::uint32_t>(s.size()));
  out += s;
}

// Quality 9 packs nearly as tight as 11 in a fraction of the time, which keeps rebuilds quick.
constexpr int kQuality = 9;

std::optional<std::string> compress(std::string_view in) {
  // Brotli returns 0 when the bound does not fit in size_t. The fallback may then be too small, in
  // which case the encoder fails and the result is empty.
  std::size_t size = BrotliEncoderMaxCompressedSize(in.size());
  if (size == 0) size = in.size() + 64;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(kQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, in.size(),
                             reinterpret_cast<const std::uint8_t*>(in.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    return std::nullopt;
  // The encoder has replaced the capacity in `size` with the number of bytes written.
  out.resize(size);
  return out;
}

}  // namespace

std::string script_hash(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // The length macro counts the terminating NUL, so 32 digest bytes need 45 characters and the
  // buffer can be read as a C string.
  char encoded[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(encoded, sizeof encoded, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(encoded) + "'";
}

// The views point into `html`, which must outlive them.
std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  std::size_t pos = 0;
  while ((pos = find_ci(html, "<script", pos)) != std::string_view::npos) {
    const std::size_t name_end = pos + 7;
    // "<scripts>" or "<script-x>" is another element.
    if (name_end < html.size() && !is_space(html[name_end]) && html[name_end] != '>' && html[name_end] != '/') {
      pos = name_end;
      continue;
    }
    const OpeningTag tag = read_attributes(html, name_end);
    // An unclosed tag, like a missing "</script" below, ends the scan; the scripts found so far
    // are still returned.
    if (tag.end == std::string_view::npos) break;
    const std::size_t close = find_ci(html, "</script", tag.end);
    if (close == std::string_view::npos) break;
    if (!tag.has_src) scripts.push_back(html.substr(tag.end, close - tag.end));
    pos = close + 8;
  }
  return scripts;
}

std::optional<std::string> pack(std::vector<SourceFile> files) {
  // Sorting makes the blob independent of the order in which the caller listed the files, as long
  // as the keys differ.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });

  std::string blob(blob::kMagic, sizeof blob::kMagic);
  put_u32(blob, blob::kVersion);
  put_u32(blob, static_cast<std::uint32_t>(files.size()));
  for (const SourceFile& file : files) {
    auto packed = compress(file.bytes);
    if (!packed) return std::nullopt;
    put_str(blob, file.key);
    put_u32(blob, static_cast<std::uint32_t>(file.bytes.size()));
    put_str(blob, *packed);
  }

  std::vector<std::string> global;
  for (const SourceFile& file : files)
    if (ends_with(file.key, ".js")) global.push_back(script_hash(file.bytes));
  put_u32(blob, static_cast<std::uint32_t>(global.size()));
  for (const std::string& hash : global) put_str(blob, hash);

  // This count must use the same test as the loop below, because a reader has only the number to
  // tell how many lists follow. A page without inline scripts still gets its key and a count of 0.
  const auto pages = std::count_if(files.begin(), files.end(), [](const SourceFile& f) { return ends_with(f.key, ".html"); });
  put_u32(blob, static_cast<std::uint32_t>(pages));
  for (const SourceFile& file : files) {
    if (!ends_with(file.key, ".html")) continue;
    const auto scripts = inline_scripts(file.bytes);
    put_str(blob, file.key);
    put_u32(blob, static_cast<std::uint32_t>(scripts.size()));
    for (std::string_view script : scripts) put_str(blob, script_hash(script));
  }
  return blob;
}

}  // namespace context::packer
