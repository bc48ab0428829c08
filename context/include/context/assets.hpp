// The asset table: the exported front end, compressed with brotli and compiled into the program.
//
// The packer (packer/) writes one blob at build time; the program embeds it with `.incbin` and
// indexes it once on first use. Lookups are exact-match on the path with a leading "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace context {

struct Asset {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // uncompressed
};

class AssetTable {
 public:
  // Indexes a blob written by the packer. Returns nothing when the blob is malformed.
  static std::optional<AssetTable> parse(std::span<const std::uint8_t> blob);

  const Asset* find(std::string_view path) const;
  std::size_t count() const { return entries_.size(); }

 private:
  std::unordered_map<std::string_view, Asset> entries_;
};

// The table compiled into this program.
const AssetTable& embedded_assets();

// Brotli-decompresses an entry. Returns nothing when the bytes are corrupt.
std::optional<std::string> decompress(const Asset& asset);

}  // namespace context
