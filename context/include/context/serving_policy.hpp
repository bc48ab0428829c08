// The content security policy that every HTML answer carries.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace context {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// The configured directives, in order. The development flavour also admits the plain-http
// origin of the developers' local test domain (a build setting) in `connect-src`.
class ContentPolicy {
 public:
  static ContentPolicy configured(bool development);

  // Placeholders a page may carry where a fresh nonce belongs; each occurrence gets its own.
  static constexpr std::string_view kScriptNoncePlaceholder = "__KELVORA_SCRIPT_NONCE__";
  static constexpr std::string_view kStyleNoncePlaceholder = "__KELVORA_STYLE_NONCE__";

  // Rewrites the page's nonce placeholders in `page` and returns the header value: `script-src`
  // gains 'self' (if missing), the nonces and `script_hashes`; `style-src` gains its nonces.
  std::string render_for_page(std::string& page, std::span<const std::string_view> script_hashes) const;

  const std::vector<Directive>& directives() const { return directives_; }

 private:
  std::vector<Directive> directives_;
};

}  // namespace context
