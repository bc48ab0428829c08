/*
 * Matches a whole text against a pattern by recursion, taking characters off the front of both; a
 * star may match nothing and does not stop at a slash.
 */
#include "context/wildcard.hpp"

namespace context {

bool wildcard_matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    // The bound is inclusive so that a star can take the entire text.
    for (std::size_t skip = 0; skip <= text.size(); ++skip)
      if (wildcard_matches(pattern.substr(1), text.substr(skip))) return true;
    return false;
  }
  if (text.empty()) return false;
  if (pattern.front() == '?') return wildcard_matches(pattern.substr(1), text.substr(1));
  // The character after a backslash is compared literally; a lone backslash at the end stands for
  // itself.
  if (pattern.front() == '\\' && pattern.size() > 1) pattern.remove_prefix(1);
  return pattern.front() == text.front() && wildcard_matches(pattern.substr(1), text.substr(1));
}

}  // namespace context
