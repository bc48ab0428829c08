// The asset table: the exported front end, compressed with brotli and compiled into the program.
//
// The packer (packer/) writes one blob at build time; the program embeds it with `.incbin` and
// indexes it once on first use. Lookups are exact-match on the path with a leading "/". Beside the
// files the blob carries the script hashes that the content security policy admits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace context {

struct Asset {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // uncompressed
};

class AssetTable {
 public:
  // Indexes a blob written by the packer. Returns nothing when the blob is malformed. The table
  // refers into the blob, which must outlive it.
  static std::optional<AssetTable> parse(std::span<const std::uint8_t> blob);

  const Asset* find(std::string_view path) const;
  std::size_t count() const { return entries_.size(); }

  // One "'sha256-...'" source per script file of the table.
  const std::vector<std::string_view>& global_script_hashes() const { return global_hashes_; }
  // The hashes of a page's inline scripts in document order; empty for an unknown page.
  std::span<const std::string_view> page_script_hashes(std::string_view page_path) const;

 private:
  std::unordered_map<std::string_view, Asset> entries_;
  std::vector<std::string_view> global_hashes_;
  std::unordered_map<std::string_view, std::vector<std::string_view>> page_hashes_;
};

// The table compiled into this program.
const AssetTable& embedded_assets();

// Brotli-decompresses an entry. Returns nothing when the bytes are corrupt.
std::optional<std::string> decompress(const Asset& asset);

}  // namespace context
