// Building the asset blob from the static export: compression, script hashes and the layout of
// blob_format.hpp. Used by the `kelvora-pack` tool and by the tests, which pack small fixtures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace context::packer {

struct SourceFile {
  std::string key;    // path in the table: leading "/", "/" as separator
  std::string bytes;  // uncompressed
};

// The CSP source for a script: "'sha256-" + standard base64 of SHA-256(text) + "'".
std::string script_hash(std::string_view text);

// The text of every inline script of an HTML page (a script element without a `src` attribute),
// in document order, exactly as it stands between the opening and the closing tag.
std::vector<std::string_view> inline_scripts(std::string_view html);

// Packs the files into one blob: every entry brotli-compressed, every ".js" file hashed into the
// global list, every ".html" page's inline scripts hashed into its own list. Returns nothing when
// an entry cannot be compressed.
std::optional<std::string> pack(std::vector<SourceFile> files);

}  // namespace context::packer
