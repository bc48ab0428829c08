// Layout of the packed asset blob, shared by the packer and the reader.
//
//   "KLVA" u32:version u32:count
//   count x { u32:path_len path u32:size u32:compressed_len compressed }
//
// All integers little-endian.
#pragma once

#include <cstdint>

namespace context::blob {

inline constexpr char kMagic[4] = {'K', 'L', 'V', 'A'};
inline constexpr std::uint32_t kVersion = 1;

}  // namespace context::blob
