// What the updater accepts: a package whose signature verifies against the signing key compiled
// into the program, and a version newer than its own. Pure functions over bytes and texts, so they
// are tested as tables without a network or a display.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "webview_shell/shell.hpp"

namespace webview_shell {

inline constexpr std::string_view kUpdateNoSigningKey = "no update-signing key is configured; updates are refused";
inline constexpr std::string_view kUpdateUnsigned = "the update carries no signature";
inline constexpr std::string_view kUpdateSignatureMismatch = "the update's signature does not match the signing key";

// Checks a downloaded package against its signature before anything is written. `signature` is the
// update manifest's field: a minisign signature file, base64-encoded. `public_key` is the configured
// minisign public key: the key file in base64 (as the build setting holds it), the file itself, or
// its key line. Both signature forms are taken:
// "Ed" signs the package itself, "ED" its BLAKE2b-512 hash; the key ids must match, and the global
// signature over the signature and its trusted comment must hold too.
// Returns nothing when the package may be installed, else the refusal text (one of the above).
std::optional<std::string_view> refuse_update_package(std::span<const unsigned char> package, std::string_view signature,
                                                      std::string_view public_key);

// Orders two semantic versions ("1.2.3", "v1.2.3", "2.0.0-rc.1+build.5"): negative when `a` comes
// first, zero when they are equal (build metadata is ignored), positive otherwise; a pre-release
// comes before its release. Nothing when either is not a semantic version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

// The update the manifest offers for this platform.
struct UpdateOffer {
  std::string version;
  std::string url;
  std::string signature;  // the minisign signature file, base64; may be empty (then refused)
};

// Reads an update manifest: {"version", "platforms": {"<platform>": {"url", "signature"}}}.
// Answers the offer when its version is newer than `current`, nothing when it is not, and an error
// text when the manifest cannot be read or has nothing for `platform` ("linux-x86_64").
Result<std::optional<UpdateOffer>> find_update(std::string_view manifest, std::string_view platform, std::string_view current);

// Where the updater may fetch from: https only; a development build also plain http on loopback
// (the tests' update server).
bool is_update_url_allowed(std::string_view url, bool development);

}  // namespace webview_shell
