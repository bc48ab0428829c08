// Layout of the packed asset blob, shared by the packer and the reader.
//
//   "KLVA" u32:version
//   u32:count          count x { str:path u32:size u32:compressed_len compressed }
//   u32:global_count   global_count x str:hash            (one per script file, in path order)
//   u32:page_count     page_count x { str:path u32:n n x str:hash }  (a page's inline scripts, in document order)
//
// `str` is u32:len followed by len bytes. All integers little-endian. Hashes are CSP sources
// ("'sha256-<base64>'") ready to be appended to `script-src`.
#pragma once

#include <cstdint>

namespace context::blob {

inline constexpr char kMagic[4] = {'K', 'L', 'V', 'A'};
inline constexpr std::uint32_t kVersion = 2;

}  // namespace context::blob
