/*
 * Turns the packed blob into lookup tables and unpacks single entries on request. Parsing runs a
 * bounds-checked cursor over the sections in their stored order, and any failed read abandons the
 * whole table. Paths, hashes and compressed bytes stay views into the blob; only decompress
 * allocates file contents.
 */
#include "context/assets.hpp"

#include <brotli/decode.h>

#include <cstring>

#include "context/blob_format.hpp"

namespace context {
namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  std::optional<std::uint32_t> u32() {
    // pos_ never passes the end, so the subtraction cannot wrap; comparing pos_ + n instead could
    // overflow.
    if (data_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t v = 0;
    // Starts at the highest byte, as the lowest is stored first: 2C 01 00 00 becomes 300.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
  }

  std::optional<std::string_view> str() {
    auto len = u32();
    if (!len) return std::nullopt;
    auto data = bytes(*len);
    if (!data) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(data->data()), data->size());
  }

  std::optional<std::span<const std::uint8_t>> bytes(std::size_t n) {
    if (data_.size() - pos_ < n) return std::nullopt;
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<AssetTable> AssetTable::parse(std::span<const std::uint8_t> blob) {
  Reader in(blob);
  auto magic = in.bytes(sizeof blob::kMagic);
  if (!magic || std::memcmp(magic->data(), blob::kMagic, sizeof blob::kMagic) != 0) return std::nullopt;
  auto version = in.u32();
  auto count = in.u32();
  if (!version || *version != blob::kVersion || !count) return std::nullopt;

  AssetTable table;
  // The count is not used to reserve memory, so an oversized one merely runs into a failed read.
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto path = in.str();
    auto size = in.u32();
    auto compressed_len = in.u32();
    if (!path || !size || !compressed_len) return std::nullopt;
    auto compressed = in.bytes(*compressed_len);
    if (!compressed) return std::nullopt;
    // emplace keeps the first entry when a path occurs twice.
    table.entries_.emplace(*path, Asset{*path, *compressed, *size});
  }

  auto global_count = in.u32();
  if (!global_count) return std::nullopt;
  for (std::uint32_t i = 0; i < *global_count; ++i) {
    auto hash = in.str();
    if (!hash) return std::nullopt;
    table.global_hashes_.push_back(*hash);
  }

  auto page_count = in.u32();
  if (!page_count) return std::nullopt;
  for (std::uint32_t i = 0; i < *page_count; ++i) {
    auto page = in.str();
    auto n = in.u32();
    if (!page || !n) return std::nullopt;
    // Creates the page's entry even when n is 0.
    auto& hashes = table.page_hashes_[*page];
    for (std::uint32_t j = 0; j < *n; ++j) {
      auto hash = in.str();
      if (!hash) return std::nullopt;
      hashes.push_back(*hash);
    }
  }
  return table;
}

const Asset* AssetTable::find(std::string_view path) const {
  auto it = entries_.find(path);
  return it == entries_.end() ? nullptr : &it->second;
}

std::span<const std::string_view> AssetTable::page_script_hashes(std::string_view page_path) const {
  auto it = page_hashes_.find(page_path);
  if (it == page_hashes_.end()) return {};
  return it->second;
}

std::optional<std::string> decompress(const Asset& asset) {
  // The output buffer is exactly the recorded size. Longer data makes the decoder fail for lack of
  // room, and shorter data is caught by comparing out_size, which the decoder sets to the bytes
  // written.
  std::string out(asset.size, '\0');
  std::size_t out_size = out.size();
  auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &out_size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) return std::nullopt;
  return out;
}

}  // namespace context
