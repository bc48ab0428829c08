/*
 * Checks the update path: reading a manifest for a newer version, deciding which URLs may be
 * fetched, and accepting a package only with a valid signature. SigningKey writes key and
 * signature files in minisign's layout, so each part of a signature can be altered separately, and
 * another test uses the real minisign program to confirm that layout. Signature tests initialise
 * libsodium before they make keys or sign. The version, manifest and URL tests are plain input and
 * result comparisons.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "webview_shell/update_package.hpp"

namespace {

using webview_shell::compare_versions;
using webview_shell::refuse_update_package;

// Standard alphabet with padding, the same variant the verifier decodes.
std::string base64(const std::vector<unsigned char>& bytes) {
  // The length macro counts a terminating NUL: 42 bytes need 57 characters here, and 56 remain
  // once it is removed.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// A signing key made for the test, written and used as minisign writes and uses its files.
struct SigningKey {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  // Random for each key, so two SigningKey objects differ in id as well as in key material.
  std::array<unsigned char, 8> id{};

  // Call sodium_init() before constructing one, as the test below does.
  SigningKey() {
    crypto_sign_keypair(public_key.data(), secret_key.data());
    randombytes_buf(id.data(), id.size());
  }

  // The blob is "Ed", 8 id bytes and 32 key bytes, 42 in all, on the line after the comment.
  std::string public_key_file() const {
    std::vector<unsigned char> blob{'E', 'd'};
    blob.insert(blob.end(), id.begin(), id.end());
    blob.insert(blob.end(), public_key.begin(), public_key.end());
    return "untrusted comment: minisign public key\n" + base64(blob) + "\n";
  }

  // The manifest's `signature`: the signature file in base64. `prehashed` gives the "ED" form.
  std::string sign(const std::vector<unsigned char>& package, bool prehashed, const std::string& trusted = "timestamp:1767225600\tfile:kelvora",
                   const std::string& written_trusted = "") const {
    // The bytes that get signed: the package itself, or its 64-byte BLAKE2b hash in the prehashed
    // form.
    std::vector<unsigned char> message = package;
    if (prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, 0);
      crypto_generichash(message.data(), message.size(), package.data(), package.size(), nullptr, 0);
    }
    std::vector<unsigned char> signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_key.data());
    // The second signature covers the first signature followed by the comment text, without the
    // "trusted comment: " label. The verifier has to join them in the same order.
    std::vector<unsigned char> signed_comment = signature;
    signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
    std::vector<unsigned char> global(crypto_sign_BYTES);
    crypto_sign_detached(global.data(), nullptr, signed_comment.data(), signed_comment.size(), secret_key.data());
    // Only the second letter records which form was signed, and the verifier chooses whether to
    // hash by it.
    std::vector<unsigned char> blob{'E', static_cast<unsigned char>(prehashed ? 'D' : 'd')};
    blob.insert(blob.end(), id.begin(), id.end());
    blob.insert(blob.end(), signature.begin(), signature.end());
    // written_trusted puts a different comment into the file after signing, while the global
    // signature still covers `trusted`. This imitates an edited comment.
    const std::string file = "untrusted comment: signature from minisign secret key\n" + base64(blob) + "\ntrusted comment: " +
                             (written_trusted.empty() ? trusted : written_trusted) + "\n" + base64(global) + "\n";
    // The blobs inside are already base64, and the whole file is encoded once more because the
    // manifest carries it as a single string.
    return base64(std::vector<unsigned char>(file.begin(), file.end()));
  }
};

TEST(UpdatePackage, InstallsOnlyWhatTheConfiguredKeySigned) {
  // sodium_init() returns 1 when an earlier test has already initialised the library, so anything
  // from 0 up is success.
  ASSERT_GE(sodium_init(), 0);
  const SigningKey key, other;
  const std::vector<unsigned char> package = {'E', 'L', 'F', 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto flipped = package;
  // Changes the byte 3 at index 5 into 2, a single bit, with the length unchanged.
  flipped[5] ^= 0x01;
  const std::string key_file = key.public_key_file();
  // Everything after the first line, including the final newline, so this form also checks that
  // surrounding whitespace is tolerated.
  const std::string key_line = key_file.substr(key_file.find('\n') + 1);
  // refusal is empty when the package must be accepted. Otherwise it is the exact constant
  // expected, which keeps a missing key, a missing signature and a failed check distinct.
  struct Case {
    const char* name;
    std::vector<unsigned char> package;
    std::string signature;
    std::string public_key;
    std::optional<std::string_view> refusal;
  } cases[] = {
      {"signed package", package, key.sign(package, false), key.public_key_file(), std::nullopt},
      {"signed hash of the package", package, key.sign(package, true), key.public_key_file(), std::nullopt},
      {"key given as its base64 line", package, key.sign(package, true), key_line, std::nullopt},
      {"key file in base64, as configured", package, key.sign(package, false),
       base64(std::vector<unsigned char>(key_file.begin(), key_file.end())), std::nullopt},
      {"another key", package, other.sign(package, true), key.public_key_file(), webview_shell::kUpdateSignatureMismatch},
      {"byte flipped in the package", flipped, key.sign(package, true), key.public_key_file(), webview_shell::kUpdateSignatureMismatch},
      {"byte flipped in the package, plain form", flipped, key.sign(package, false), key.public_key_file(),
       webview_shell::kUpdateSignatureMismatch},
      {"trusted comment changed", package, key.sign(package, true, "timestamp:1767225600", "timestamp:1767225601"),
       key.public_key_file(), webview_shell::kUpdateSignatureMismatch},
      {"not a signature", package, "bm90IGEgc2lnbmF0dXJl", key.public_key_file(), webview_shell::kUpdateSignatureMismatch},
      {"no signature", package, "", key.public_key_file(), webview_shell::kUpdateUnsigned},
      {"no configured key", package, key.sign(package, true), "", webview_shell::kUpdateNoSigningKey},
  };
  for (const auto& c : cases) EXPECT_EQ(refuse_update_package(c.package, c.signature, c.public_key), c.refusal) << c.name;
}

// Gives an empty string when the file cannot be opened. Binary mode keeps the bytes as they were
// signed.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files Debian's minisign writes, in both signature forms, are taken as they are.
TEST(UpdatePackage, TakesSignaturesMadeByMinisign) {
  ASSERT_GE(sodium_init(), 0);
  // mkdtemp overwrites the XXXXXX in place, so it needs this writable string and not a temporary.
  std::string dir_template = (std::filesystem::temp_directory_path() / "kelvora-minisign-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
  const std::filesystem::path dir = dir_template;
  const std::string package = "kelvora update package\n";
  // The temporary stream closes at the end of the statement, so the content is on disk before
  // minisign reads it.
  std::ofstream(dir / "package", std::ios::binary) << package;
  // Runs in the temporary directory, so the file names in the arguments stay relative. Output is
  // discarded and only the exit status is used, with 0 for success.
  const auto run = [&](const std::string& args) {
    return std::system(("cd '" + dir.string() + "' && minisign " + args + " >/dev/null 2>&1").c_str());
  };
  // -W makes a key without a password, so neither this call nor the signing calls stop at a
  // prompt.
  ASSERT_EQ(run("-G -W -p key.pub -s key.sec"), 0) << "minisign is needed (Debian package minisign)";
  ASSERT_EQ(run("-S -s key.sec -m package -x hashed.minisig"), 0);
  // -l asks for the older form that signs the package bytes. The call before it gives the form
  // that signs the hash.
  ASSERT_EQ(run("-S -l -s key.sec -m package -x legacy.minisig"), 0);
  const std::vector<unsigned char> bytes(package.begin(), package.end());
  for (const char* file : {"hashed.minisig", "legacy.minisig"}) {
    const auto text = read_file(dir / file);
    const auto signature = base64(std::vector<unsigned char>(text.begin(), text.end()));
    EXPECT_EQ(refuse_update_package(bytes, signature, read_file(dir / "key.pub")), std::nullopt) << file;
    auto tampered = bytes;
    // Turns the final newline, 0x0A, into 0x2A, so the same signature must now fail.
    tampered.back() ^= 0x20;
    EXPECT_EQ(refuse_update_package(tampered, signature, read_file(dir / "key.pub")), webview_shell::kUpdateSignatureMismatch) << file;
  }
  std::filesystem::remove_all(dir);
}

// An empty order means the two cannot be compared because at least one is not a valid version. The
// pairs cover numeric order (4 before 10), ignored build text, and pre-releases sorting before
// their release.
TEST(UpdatePackage, OrdersSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  } cases[] = {
      {"0.0.43", "0.0.44", -1},        {"0.0.44", "0.0.43", 1},         {"2.4.0", "2.10.0", -1},
      {"1.2.3", "v1.2.3", 0},          {"1.2.3+build.7", "1.2.3", 0},   {"3.0.0-rc.1", "3.0.0", -1},
      {"3.0.0-alpha", "3.0.0-alpha.1", -1}, {"3.0.0-alpha.2", "3.0.0-alpha.10", -1}, {"3.0.0-2", "3.0.0-beta", -1},
      {"1.2", "1.2.0", std::nullopt},  {"01.2.3", "1.2.3", std::nullopt}, {"1.2.x", "1.2.3", std::nullopt},
      {"", "1.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto order = compare_versions(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so the test depends only on its sign.
    const auto sign = order ? std::optional<int>((*order > 0) - (*order < 0)) : std::nullopt;
    EXPECT_EQ(sign, c.order) << c.a << " vs " << c.b;
  }
}

TEST(UpdatePackage, FindsANewerPackageForThisPlatform) {
  const std::string manifest =
      R"({"version":"0.0.44","platforms":{"linux-x86_64":{"url":"https://updates.example/k-0.0.44","signature":"c2ln"}}})";
  const auto newer = webview_shell::find_update(manifest, "linux-x86_64", "0.0.43");
  ASSERT_TRUE(newer.ok()) << newer.error();
  ASSERT_TRUE(newer.value().has_value());
  EXPECT_EQ(newer.value()->version, "0.0.44");
  EXPECT_EQ(newer.value()->url, "https://updates.example/k-0.0.44");
  EXPECT_EQ(newer.value()->signature, "c2ln");

  // An equal version is a success holding no offer, unlike a missing platform or an unreadable
  // manifest, which are errors.
  const auto same = webview_shell::find_update(manifest, "linux-x86_64", "0.0.44");
  ASSERT_TRUE(same.ok());
  EXPECT_FALSE(same.value().has_value());
  EXPECT_EQ(webview_shell::find_update(manifest, "linux-aarch64", "0.0.43").error(), "the update manifest has no package for linux-aarch64");
  EXPECT_FALSE(webview_shell::find_update("<html>", "linux-x86_64", "0.0.43").ok());
}

TEST(UpdatePackage, FetchesOverHttpsAndOnlyTestsOverLoopbackHttp) {
  struct Case {
    const char* url;
    bool development;
    bool allowed;
  } cases[] = {
      {"https://updates.kelvora.app/desktop/updater.json", false, true},
      {"http://updates.kelvora.app/desktop/updater.json", false, false},
      {"http://127.0.0.1:4123/updater.json", false, false},
      {"http://127.0.0.1:4123/updater.json", true, true},
      {"http://localhost/updater.json", true, true},
      {"http://[::1]:80/updater.json", true, true},
      {"http://127.0.0.1.evil.example/updater.json", true, false},
      {"http://127.0.0.1@evil.example/updater.json", true, false},
      {"file:///tmp/updater.json", true, false},
      {"", true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(webview_shell::is_update_url_allowed(c.url, c.development), c.allowed) << c.url;
}

}  // namespace
