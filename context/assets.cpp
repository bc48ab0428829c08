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
    if (data_.size() - pos_ < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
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

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<AssetTable> AssetTable::parse(std::span<const std::uint8_t> blob) {
  Reader in(blob);
  auto magic = in.bytes(sizeof blob::kMagic);
  if (!magic || std::memcmp(magic->data(), blob::kMagic, sizeof blob::kMagic) != 0) return std::nullopt;
  auto version = in.u32();
  auto count = in.u32();
  if (!version || *version != blob::kVersion || !count) return std::nullopt;

  AssetTable table;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto path_len = in.u32();
    if (!path_len) return std::nullopt;
    auto path = in.bytes(*path_len);
    auto size = in.u32();
    auto compressed_len = in.u32();
    if (!path || !size || !compressed_len) return std::nullopt;
    auto compressed = in.bytes(*compressed_len);
    if (!compressed) return std::nullopt;
    Asset asset{as_text(*path), *compressed, *size};
    table.entries_.emplace(asset.path, asset);
  }
  return table;
}

const Asset* AssetTable::find(std::string_view path) const {
  auto it = entries_.find(path);
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::string out(asset.size, '\0');
  std::size_t out_size = out.size();
  auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &out_size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) return std::nullopt;
  return out;
}

}  // namespace context
