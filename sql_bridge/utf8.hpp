// UTF-8 validity, needed because TEXT values may hold any bytes and JSON strings may not.
#pragma once

#include <string_view>

namespace sql_bridge {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace sql_bridge
