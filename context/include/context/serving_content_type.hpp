// Content typing of served assets: by signature first, then by extension.
#pragma once

#include <string>
#include <string_view>

namespace context {

// The content type for an asset at `path` with the given uncompressed bytes. SVG is typed by its
// extension only; otherwise a recognised binary signature wins, then the last extension, and an
// unknown extension falls back to "text/html".
std::string content_type_for(std::string_view path, std::string_view bytes);

}  // namespace context
