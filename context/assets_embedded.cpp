#include "context/assets.hpp"

#include <cstdlib>

extern "C" {
// Defined by the generated assembly file that `.incbin`s the packed blob.
extern const std::uint8_t kelvora_assets_begin[];
extern const std::uint8_t kelvora_assets_end[];
}

namespace context {

const AssetTable& embedded_assets() {
  static const AssetTable table = [] {
    std::span<const std::uint8_t> blob(kelvora_assets_begin,
                                       static_cast<std::size_t>(kelvora_assets_end - kelvora_assets_begin));
    auto parsed = AssetTable::parse(blob);
    // The blob is produced by our own build step; a malformed one is a build fault.
    if (!parsed) std::abort();
    return std::move(*parsed);
  }();
  return table;
}

}  // namespace context
