// Signature check of update packages (the minisign format, over libsodium's Ed25519 and BLAKE2b)
// and the semantic-version order the update check uses.
#include "webview_shell/update_package.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace webview_shell {
namespace {

constexpr std::size_t kKeyIdBytes = 8;
// The trailing space belongs to the prefix. Removing the trusted one must leave exactly the signed
// comment text.
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Returns nothing for malformed text, while empty text decodes to an empty vector. Whitespace is
// skipped, so wrapped lines and a final newline are accepted.
std::optional<std::vector<unsigned char>> from_base64(std::string_view text) {
  // Decoded data is never longer than its base64 text, so this is large enough, and it is cut to
  // the real length below.
  std::vector<unsigned char> out(text.size());
  std::size_t length = 0;
  // With a null end pointer, libsodium fails unless the entire text was consumed, so trailing
  // characters that are not base64 are an error.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

// Returns a view into the argument. Text made only of whitespace gives an empty view, which
// callers use as "not given".
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b", with no empty line after the last
// newline. The lines are views, so the text must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
};

// The key line of a minisign key file, given as the file, its base64 (as the build setting holds
// it) or the line alone.
std::string key_line(std::string_view text) {
  text = trim(text);
  std::string file(text);
  // Without the comment prefix, the text is either a whole file in base64 or the key line alone.
  // Both decode, so the decoded content is examined below to tell which it was.
  if (!text.starts_with(kUntrustedPrefix)) {
    if (const auto decoded = from_base64(text)) file.assign(decoded->begin(), decoded->end());
  }
  const auto lines = lines_of(file);
  // A key line alone decodes to 42 bytes beginning with "Ed", which lacks the comment prefix, so
  // the original text is returned. An encoded file decodes to its comment and key line, and the
  // second line is returned.
  return lines.size() >= 2 && lines[0].starts_with(kUntrustedPrefix) ? std::string(lines[1]) : std::string(text);
}

// "Ed", the key id and the Ed25519 key.
std::optional<PublicKey> parse_public_key(std::string_view text) {
  const auto bytes = from_base64(key_line(text));
  // The length must be exactly 2 + 8 + 32 = 42. Checking it first makes the indexing here and the
  // copies below stay in range.
  if (!bytes || bytes->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::nullopt;
  }
  PublicKey key;
  std::copy_n(bytes->begin() + 2, kKeyIdBytes, key.id.begin());
  std::copy_n(bytes->begin() + 2 + kKeyIdBytes, crypto_sign_PUBLICKEYBYTES, key.key.begin());
  return key;
}

struct Signature {
  bool prehashed = false;  // "ED": the signature is over the package's BLAKE2b-512 hash
  std::array<unsigned char, kKeyIdBytes> key_id{};
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // Kept without its prefix. It is an owned copy because the decoded file it comes from is gone
  // when parse_signature returns.
  std::string trusted_comment;
  std::array<unsigned char, crypto_sign_BYTES> global_signature{};
};

// The layout is four lines: untrusted comment, signature blob, trusted comment, global signature.
// Further lines are ignored, and a mistake in these four gives an empty result.
std::optional<Signature> parse_signature(std::string_view base64_file) {
  const auto file = from_base64(base64_file);
  if (!file) return std::nullopt;
  const auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) return std::nullopt;
  const auto blob = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  // The blob is 2 + 8 + 64 = 74 bytes and the global signature 64, checked before the fixed-size
  // copies below.
  if (!blob || blob->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
    return std::nullopt;
  }
  Signature signature;
  const std::string_view algorithm(reinterpret_cast<const char*>(blob->data()), 2);
  // The case of the second letter matters: "Ed" signs the package itself and "ED" its hash.
  // Another value is refused, not guessed at.
  if (algorithm != "Ed" && algorithm != "ED") return std::nullopt;
  signature.prehashed = algorithm == "ED";
  std::copy_n(blob->begin() + 2, kKeyIdBytes, signature.key_id.begin());
  std::copy_n(blob->begin() + 2 + kKeyIdBytes, crypto_sign_BYTES, signature.signature.begin());
  signature.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  std::copy(global->begin(), global->end(), signature.global_signature.begin());
  return signature;
}

bool verifies(const Signature& signature, std::span<const unsigned char> package, const PublicKey& key) {
  // The id only tells which key the signature names and proves nothing by itself. It ends the
  // check early when the wrong key is configured.
  if (signature.key_id != key.id) return false;
  // Declared outside the branch because message becomes a view of it and is read after the branch
  // ends.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  std::span<const unsigned char> message = package;
  if (signature.prehashed) {
    crypto_generichash(hash.data(), hash.size(), package.data(), package.size(), nullptr, 0);
    message = hash;
  }
  // This check covers the package. The one that follows covers the comment, and both must pass.
  if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(), key.key.data()) != 0) return false;
  // The trusted comment is signed together with the signature, so neither can be swapped.
  std::vector<unsigned char> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  return crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                     key.key.data()) == 0;
}

}  // namespace

// An empty result means the package may be installed; otherwise the text is the reason for
// refusing. Callers must not read an empty result as a failure.
std::optional<std::string_view> refuse_update_package(std::span<const unsigned char> package, std::string_view signature,
                                                      std::string_view public_key) {
  // The missing key is reported before the missing signature, so a build without a key says so
  // even when the package is unsigned too.
  if (trim(public_key).empty()) return kUpdateNoSigningKey;
  if (trim(signature).empty()) return kUpdateUnsigned;
  // Only a negative value is a failure, since repeated initialisation returns 1. If the library
  // cannot start, nothing can be verified and the package is refused.
  if (sodium_init() < 0) return kUpdateSignatureMismatch;
  const auto key = parse_public_key(public_key);
  const auto parsed = parse_signature(signature);
  // The order protects the dereferences, because verifies() runs only when both parsed. An
  // unreadable key or signature gets the same answer as one that does not match.
  if (!key || !parsed || !verifies(*parsed, package, *key)) return kUpdateSignatureMismatch;
  return std::nullopt;
}

namespace {

// An empty prerelease list means a full release. Its parts are views into the text given to
// parse_version, so that text must outlive the Version.
struct Version {
  std::array<std::uint64_t, 3> core{};
  std::vector<std::string_view> prerelease;
};

// Empty text is not a number, which lets callers treat an empty part as invalid.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "0" and "10" are accepted and "01" is not.
std::optional<std::uint64_t> number(std::string_view text) {
  // Semantic versions write no leading zeros.
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond 64 bits, such as 18446744073709551616, makes from_chars report an error, so the
  // version becomes invalid and does not wrap around.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part. The
// callers depend on this to reject doubled or trailing dots.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

std::optional<Version> parse_version(std::string_view text) {
  text = trim(text);
  // One leading lower-case v is accepted, so "v1.2.3" equals "1.2.3".
  if (text.starts_with('v')) text.remove_prefix(1);
  // Build text is dropped before the search for a dash. Otherwise the dash in "1.2.3+build-7"
  // would start a pre-release.
  text = text.substr(0, text.find('+'));
  Version version;
  const auto dash = text.find('-');
  // Only the first dash separates, and later ones belong to an identifier. "3.0.0-alpha.10" gives
  // the core 3, 0, 0 and the parts "alpha" and "10".
  if (dash != std::string_view::npos) {
    version.prerelease = split(text.substr(dash + 1), '.');
    for (const auto part : version.prerelease) {
      if (part.empty() || part.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") != std::string_view::npos) {
        return std::nullopt;
      }
      // Refuses "01" and numbers that overflow, while "01a" passes as text. compare_identifiers
      // relies on this when it dereferences number() without a check.
      if (all_digits(part) && !number(part)) return std::nullopt;
    }
    text = text.substr(0, dash);
  }
  const auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto value = number(parts[i]);
    if (!value) return std::nullopt;
    version.core[i] = *value;
  }
  return version;
}

// Negative, zero or positive order of two pre-release parts that parse_version has already
// accepted.
int compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = all_digits(a), b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Compared as numbers, so 2 comes before 10. As text it would be the other way round.
    const auto x = *number(a), y = *number(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;  // numeric identifiers sort first
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// Empty when either version is invalid. That differs from 0, which means equal, so callers must
// test for a value first.
std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  const auto x = parse_version(a), y = parse_version(b);
  if (!x || !y) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    if (x->core[i] != y->core[i]) return x->core[i] < y->core[i] ? -1 : 1;
  }
  if (x->prerelease.empty() || y->prerelease.empty()) {
    // At least one side is a full release here. If both are, the equal cores decide and the
    // versions are the same.
    if (x->prerelease.empty() == y->prerelease.empty()) return 0;
    return x->prerelease.empty() ? 1 : -1;  // a release comes after its pre-releases
  }
  for (std::size_t i = 0; i < x->prerelease.size() && i < y->prerelease.size(); ++i) {
    if (const int order = compare_identifiers(x->prerelease[i], y->prerelease[i]); order != 0) return order;
  }
  // All shared parts were equal, so the version with more parts is later: 3.0.0-alpha comes before
  // 3.0.0-alpha.1.
  if (x->prerelease.size() == y->prerelease.size()) return 0;
  return x->prerelease.size() < y->prerelease.size() ? -1 : 1;
}

// There are three outcomes: an error, a success without an offer when nothing newer exists, and an
// offer. The signature is passed on unchecked, and refuse_update_package must judge it once the
// package has been fetched.
Result<std::optional<UpdateOffer>> find_update(std::string_view manifest, std::string_view platform, std::string_view current) {
  using Offer = std::optional<UpdateOffer>;
  // The last argument turns exceptions off, so malformed text such as an HTML page gives a
  // discarded value that the next line tests.
  const auto json = Json::parse(manifest, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("version") || !json["version"].is_string()) {
    return fail<Offer>("the update manifest cannot be read");
  }
  const auto version = json["version"].get<std::string>();
  const auto order = compare_versions(version, current);
  if (!order) return fail<Offer>("the update manifest names no valid version: " + version);
  // Decided before the platforms are read, so a manifest without this platform is no error for a
  // program that is already current.
  if (*order <= 0) return Offer();
  // A missing "platforms" becomes an empty object and ends in the same error as a missing
  // platform.
  const auto& platforms = json.value("platforms", Json::object());
  const std::string key(platform);
  // Each contains() comes before the matching [], because indexing a const JSON object with an
  // absent key is undefined behaviour.
  if (!platforms.is_object() || !platforms.contains(key) || !platforms[key].is_object() || !platforms[key].contains("url") ||
      !platforms[key]["url"].is_string()) {
    return fail<Offer>("the update manifest has no package for " + key);
  }
  const auto& entry = platforms[key];
  // A missing or non-text signature becomes empty and does not fail here. refuse_update_package
  // later answers it with kUpdateUnsigned.
  const auto signature = entry.contains("signature") && entry["signature"].is_string() ? entry["signature"].get<std::string>() : "";
  return Offer(UpdateOffer{version, entry["url"].get<std::string>(), signature});
}

bool is_update_url_allowed(std::string_view url, bool development) {
  const auto lower = [](std::string_view text) {
    std::string out(text);
    // Changes only ASCII letters and does not depend on the locale.
    for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  };
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return false;
  const auto scheme = lower(url.substr(0, scheme_end));
  auto rest = url.substr(scheme_end + 3);
  // The authority ends at the first slash, question mark or hash, so text in the path or query
  // cannot be taken for the host.
  const auto authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  if (scheme == "https") return true;
  if (scheme != "http" || !development) return false;
  auto host = authority;
  // An IPv6 host contains colons, so it is cut after the bracket: "[::1]:80" gives "[::1]".
  // Without a closing bracket, npos + 1 wraps to 0, the host becomes empty and the comparison
  // below fails.
  if (host.starts_with('[')) {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  const auto name = lower(host);
  // The whole name is compared, not a prefix, so "127.0.0.1.evil.example" does not match.
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

}  // namespace webview_shell
