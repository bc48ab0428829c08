/*
 * Tests the file-system scope from its text rules up to real paths. Pattern lists, placeholder
 * expansion and globbing are checked on plain strings; then a fixture builds a directory tree with
 * links, and FsScope decides which paths in it are allowed. The scope judges the place a path
 * resolves to, not its spelling, which is why these tests need links on disk. Each of them gets a
 * fresh tree and its own FsScope.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "context/scope.hpp"

namespace {

namespace fs = std::filesystem;
using context::AppDirectories;
using context::FsScope;

TEST(FsScopePatterns, CoverTheFiveAppDirectoriesTwiceThenData) {
  const auto& patterns = context::fs_scope_patterns();
  ASSERT_EQ(patterns.size(), 21u);
  EXPECT_EQ(patterns[0], "$APPCONFIG");
  EXPECT_EQ(patterns[9], "$APPLOG/**");
  EXPECT_EQ(patterns[10], "$APPCONFIG");
  EXPECT_EQ(patterns[20], "$APPDATA/**");
}

// The five directories differ so that a mix-up shows. A name must end at a slash or at the end of
// the pattern, so $APPDATAX is not $APPDATA followed by X. An unknown name gives no result at all,
// while a text without a placeholder passes unchanged.
TEST(Placeholders, ExpandOnlyKnownNamesAtTheStart) {
  AppDirectories dirs{"/c", "/d", "/ld", "/k", "/l"};
  struct Case {
    const char* pattern;
    std::optional<std::string> expected;
  } cases[] = {
      {"$APPCONFIG/**", "/c/**"}, {"$APPDATA", "/d"},     {"$APPLOCALDATA/x", "/ld/x"},
      {"$APPCACHE", "/k"},        {"$APPLOG/**", "/l/**"}, {"$APPDATAX", std::nullopt},
      {"$HOME/**", std::nullopt}, {"/plain", "/plain"}};
  for (const auto& c : cases) EXPECT_EQ(context::expand_placeholders(c.pattern, dirs), c.expected) << c.pattern;
}

TEST(Glob, MatchesWholeComponents) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  } cases[] = {
      {"/a/**", "/a", true},         {"/a/**", "/a/b/c", true},     {"/a/**", "/ab", false},
      {"/a/**", "/ab/c", false},     {"/a", "/a", true},            {"/a", "/a/b", false},
      {"/a/*.db", "/a/k.db", true},  {"/a/*.db", "/a/b/k.db", false}, {"/a/?", "/a/b", true},
      {"/a/\\*", "/a/*", true},      {"/a/\\*", "/a/b", false},     {"/**/x", "/p/q/x", true}};
  for (const auto& c : cases) EXPECT_EQ(context::glob_matches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

// A real directory tree: the app's data directory, a secret outside it, and links between them.
class FsScopeOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's tree; the
    // removal after it clears what an aborted run with the same id left behind.
    root_ = fs::temp_directory_path() / ("kelvora-scope-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data/backups");
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "outside/secret.txt") << "secret";
    std::ofstream(root_ / "data/kelvora.db") << "db";
    fs::create_directory_symlink(root_ / "outside", root_ / "data/escape");
    fs::create_symlink(root_ / "outside/secret.txt", root_ / "data/secret-link");
    fs::create_directory_symlink(root_ / "data", root_ / "data-link");
    // Links to names that do not exist yet: a write through them would create the target.
    fs::create_symlink(root_ / "outside/planted.txt", root_ / "data/dangling");
    fs::create_symlink(root_ / "data/not-yet.txt", root_ / "data/dangling-inside");
    fs::create_directory_symlink(root_ / "outside/new-dir", root_ / "data/dangling-dir");
    // The two links point at each other, so following either one never reaches a file.
    fs::create_symlink(root_ / "data/loop-b", root_ / "data/loop-a");
    fs::create_symlink(root_ / "data/loop-a", root_ / "data/loop-b");
    // Config, data, local data, cache and logs, in that order. The config and cache directories
    // are never created, so the allowed paths below them also show that a scope directory need not
    // exist yet.
    dirs_ = {root_ / "config", root_ / "data", root_ / "data", root_ / "cache", root_ / "data/logs"};
  }
  void TearDown() override { fs::remove_all(root_); }

  // Joins without normalising, so "." and ".." reach the scope as written.
  std::string at(const char* relative) const { return (root_ / relative).string(); }

  fs::path root_;
  AppDirectories dirs_;
};

TEST_F(FsScopeOnDisk, AllowsOnlyWhatResolvesInsideTheAppDirectories) {
  FsScope scope(context::fs_scope_patterns(), dirs_);
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {at("data"), true},
      {at("data/kelvora.db"), true},
      {at("data/backups/new-file.json"), true},  // need not exist yet
      {at("config/kelvora.db"), true},
      {at("cache/a/b/c"), true},
      {at("outside/secret.txt"), false},
      {at("data/../outside/secret.txt"), false},
      {at("data/backups/../../outside/secret.txt"), false},
      {at("data/missing/../../outside/secret.txt"), false},
      {at("data/escape/secret.txt"), false},        // directory link out of the scope
      {at("data/secret-link"), false},              // file link out of the scope
      {at("data/escape/../kelvora.db"), false},     // ".." after a link applies to the link's target
      {at("data-link/kelvora.db"), true},           // a link into the scope resolves inside it
      {at("data/./backups/./x"), true},
      {at("data/dangling"), false},                 // a link to a missing file is no new name
      {at("data/dangling-inside"), false},
      {at("data/dangling-dir/new.txt"), false},     // followed to the missing directory outside
      {at("data/dangling-dir/a/b"), false},
      {at("data/missing/../escape/secret.txt"), false},  // links after a missing part still count
      {at("data/loop-a"), false},
      {"data/kelvora.db", false},                   // relative paths are refused
      {"", false},
      {"/etc/passwd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope.check(c.path).has_value(), c.allowed) << c.path;
}

TEST_F(FsScopeOnDisk, ReturnsTheResolvedPathThatWasChecked) {
  FsScope scope(context::fs_scope_patterns(), dirs_);
  auto resolved = scope.check(at("data-link/backups/../kelvora.db"));
  ASSERT_TRUE(resolved.has_value());
  // The expected side goes through canonical() as well, since the temporary directory may itself
  // be reached through a link.
  EXPECT_EQ(*resolved, fs::canonical(root_ / "data/kelvora.db"));
}

TEST_F(FsScopeOnDisk, KeepsAFinalLinkWhenAskedToReportOnTheLinkItself) {
  FsScope scope(context::fs_scope_patterns(), dirs_);
  for (const char* link : {"data/secret-link", "data/dangling"}) {
    auto kept = scope.check(at(link), context::FinalLink::keep);
    ASSERT_TRUE(kept.has_value()) << link;
    // The parent is resolved and the link's own name is added back. canonical() on the whole path
    // would follow the link, and would throw for the dangling one.
    EXPECT_EQ(*kept, fs::canonical(root_ / "data") / fs::path(link).filename());
  }
  EXPECT_FALSE(scope.check(at("data/escape/secret.txt"), context::FinalLink::keep)) << "only the last link is kept";
}

TEST_F(FsScopeOnDisk, PickedPathsJoinTheScope) {
  FsScope scope(context::fs_scope_patterns(), dirs_);
  const std::string secret = at("outside/secret.txt");
  EXPECT_FALSE(scope.check(secret));
  // With false just this one path is added, so its neighbour is still refused. With true, further
  // down, the directory's contents are added, including a name that does not exist.
  scope.allow_picked(secret, false);
  EXPECT_TRUE(scope.check(secret));
  EXPECT_FALSE(scope.check(at("outside/other.txt")));

  scope.allow_picked(root_ / "outside", true);
  EXPECT_TRUE(scope.check(at("outside/other.txt")));
}

}  // namespace
