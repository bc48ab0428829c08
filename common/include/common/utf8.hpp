// UTF-8 validity: stored TEXT values and files may hold any bytes, JSON strings may not.
#pragma once

#include <string_view>

namespace kelvora {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace kelvora
