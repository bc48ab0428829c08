// The one wildcard match of the context: window labels of the permission table and each path
// component of the file-system scope.
#pragma once

#include <string_view>

namespace context {

// "*" matches any run of characters, "?" any one, and a backslash makes the next one literal.
bool wildcard_matches(std::string_view pattern, std::string_view text);

}  // namespace context
