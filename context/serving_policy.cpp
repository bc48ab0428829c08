/*
 * Builds the Content-Security-Policy header for each page. configured fixes the base directives
 * once, and render_for_page works on a copy of them, adding nonces and script hashes for one page.
 * It also writes those nonces into the page text, so header and page belong together and must be
 * sent as a pair.
 */
#include "context/serving_policy.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#ifndef KELVORA_DEV_TEST_ORIGIN
// Used only when the policy is configured for development; a build can define its own value
// beforehand.
#define KELVORA_DEV_TEST_ORIGIN "http://kelvora.test"
#endif

namespace context {
namespace {

// The full 64-bit range is used, which gives up to 20 decimal digits once turned into text.
std::uint64_t random_nonce() {
  std::uint64_t value = 0;
  randombytes_buf(&value, sizeof value);
  return value;
}

// Replaces every occurrence of `placeholder` by its own random number; returns the nonce sources.
std::vector<std::string> fill_nonces(std::string& page, std::string_view placeholder) {
  std::vector<std::string> sources;
  // The placeholder must not be empty, since an empty one is found at every position and the loop
  // would not end.
  for (std::size_t pos = page.find(placeholder); pos != std::string::npos; pos = page.find(placeholder, pos)) {
    const std::string nonce = std::to_string(random_nonce());
    page.replace(pos, placeholder.size(), nonce);
    // Continues after the inserted number, so the new text is not searched again.
    pos += nonce.size();
    sources.push_back("'nonce-" + nonce + "'");
  }
  return sources;
}

// With nothing to add, the directive stays untouched. That matters for style-src: browsers ignore
// 'unsafe-inline' once a nonce or hash is present, so it stays in force only on pages without
// style placeholders.
void extend(Directive& directive, const std::vector<std::string>& nonces, std::span<const std::string_view> hashes) {
  if (nonces.empty() && hashes.empty()) return;
  auto& sources = directive.sources;
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.insert(sources.begin(), "'self'");
  sources.insert(sources.end(), nonces.begin(), nonces.end());
  for (std::string_view hash : hashes) sources.emplace_back(hash);
}

}  // namespace

ContentPolicy ContentPolicy::configured(bool development) {
  // Readies the random source for the nonces; safe to call more than once.
  if (sodium_init() < 0) std::abort();
  ContentPolicy policy;
  std::vector<std::string> connect = {"'self'",          "ipc:",
                                      "http://ipc.localhost", "https:",
                                      "http://localhost:*",   "http://127.0.0.1:*",
                                      "http://10.0.2.2:*",    "ws://localhost:*"};
  // Has to happen before `connect` is moved into the directive list below.
  if (development) connect.emplace_back(KELVORA_DEV_TEST_ORIGIN);
  policy.directives_ = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "blob:", "https:"}},
      {"font-src", {"'self'", "data:"}},
      {"media-src", {"'self'", "blob:"}},
      {"worker-src", {"'self'", "blob:"}},
      {"connect-src", std::move(connect)},
      {"frame-src", {"'none'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'self'"}},
  };
  return policy;
}

std::string ContentPolicy::render_for_page(std::string& page, std::span<const std::string_view> script_hashes) const {
  // Working on a copy keeps one page's nonces out of the next page's header.
  std::vector<Directive> directives = directives_;
  for (Directive& directive : directives) {
    if (directive.name == "script-src") extend(directive, fill_nonces(page, kScriptNoncePlaceholder), script_hashes);
    if (directive.name == "style-src") extend(directive, fill_nonces(page, kStyleNoncePlaceholder), {});
  }
  std::string header;
  // Directives keep their configured order, giving text like "default-src 'self'; script-src
  // 'self' 'wasm-unsafe-eval' 'nonce-123'".
  for (const Directive& directive : directives) {
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (const std::string& source : directive.sources) header += " " + source;
  }
  return header;
}

}  // namespace context
