// The file-system scope: which paths the fs service may touch. Patterns name the per-user
// application directories through placeholders; paths the user picks in a dialog join the scope
// for the rest of the run.
//
// A path is checked only after it is made absolute, normalised and its symbolic links resolved,
// so neither ".." nor a link can lead out of an allowed directory. A link whose target is missing
// is refused rather than taken as a new name. The fs service then works on that resolved path
// (opening it without following a final link), so what was checked is what is opened.
//
// Thread safety: `FsScope` may be used from any thread; additions are serialised by a mutex.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace context {

// The allowed-path patterns of the fs scope, as configured (duplicates kept).
const std::vector<std::string_view>& fs_scope_patterns();

// Where each placeholder points.
struct AppDirectories {
  std::filesystem::path config, data, local_data, cache, log;

  // The per-user directories named after `identifier` (XDG base directories on Linux).
  static AppDirectories for_identifier(std::string_view identifier);
};

// Replaces a leading `$APPCONFIG`, `$APPDATA`, `$APPLOCALDATA`, `$APPCACHE` or `$APPLOG`.
// Returns nothing for an unknown placeholder.
std::optional<std::string> expand_placeholders(std::string_view pattern, const AppDirectories& dirs);

// Glob match over "/"-separated paths: "**" any number of whole components, "*" and "?" within one.
bool glob_matches(std::string_view pattern, std::string_view path);

// Whether a symbolic link in the final component is resolved (to check its target) or kept (to
// report on or act on the link itself).
enum class FinalLink { follow, keep };

// Absolute and normal, every existing symbolic link resolved (the last one only with `follow`).
// Nothing for a relative or empty path, a loop of links, or a final link whose target is missing.
std::optional<std::filesystem::path> resolve_path(std::string_view path, FinalLink final_link = FinalLink::follow);

class FsScope {
 public:
  FsScope(const std::vector<std::string_view>& patterns, const AppDirectories& dirs);

  // The resolved path when it lies inside the scope; nothing otherwise.
  std::optional<std::filesystem::path> check(std::string_view path, FinalLink final_link = FinalLink::follow) const;

  // Adds a path the user picked: a file by itself, a directory with everything below it.
  void allow_picked(const std::filesystem::path& path, bool directory);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> patterns_;  // expanded and resolved
};

}  // namespace context
