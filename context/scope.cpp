/*
 * Decides which file paths may be used, by comparing fully resolved paths with a list of glob
 * patterns. Patterns start as placeholders, are expanded to real directories, and have their
 * literal part resolved when an FsScope is built; picked files and folders are added later. A
 * check resolves the requested path the same way, so links and ".." are gone before matching.
 * Matching works on whole "/"-separated components. The mutex guards the pattern list, which check
 * reads and allow_picked extends.
 */
#include "context/scope.hpp"

#include "context/wildcard.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <array>
#include <deque>
#include <span>
#include <system_error>

namespace context {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 10> kAppDirPatterns = {
    "$APPCONFIG",    "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
    "$APPLOCALDATA/**", "$APPCACHE",  "$APPCACHE/**", "$APPLOG", "$APPLOG/**"};

// Globs compare whole strings; escape the characters a picked path may contain literally.
std::string escape_glob(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Resolves the literal directory part of a pattern, so a scope under a linked directory still
// matches the resolved paths it is compared with.
std::string resolve_pattern(const std::string& pattern) {
  std::size_t wildcard = pattern.find_first_of("*?");
  std::string literal = pattern.substr(0, wildcard);
  std::string rest = wildcard == std::string::npos ? "" : pattern.substr(wildcard);
  std::size_t cut = literal.size();
  if (!rest.empty()) {  // keep the partial component with the wildcard part
    cut = literal.rfind('/');
    if (cut == std::string::npos) return pattern;
    rest = literal.substr(cut) + rest;
    literal = literal.substr(0, cut);
  }
  auto resolved = resolve_path(literal);
  // A directory part that cannot be resolved, such as a relative one, leaves the pattern as
  // written.
  if (!resolved) return pattern;
  std::string base = resolved->string();
  if (!rest.empty() && base == "/") base.clear();
  return escape_glob(base) + rest;
}

// Empty parts are kept: "/a/b" gives "", "a", "b", and "/" gives two empty parts. The views point
// into `path`.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool match_parts(std::span<const std::string_view> pattern, std::span<const std::string_view> path) {
  if (pattern.empty()) return path.empty();
  if (pattern.front() == "**") {
    for (std::size_t skip = 0; skip <= path.size(); ++skip)
      if (match_parts(pattern.subspan(1), path.subspan(skip))) return true;
    return false;
  }
  return !path.empty() && wildcard_matches(pattern.front(), path.front()) &&
         match_parts(pattern.subspan(1), path.subspan(1));
}

}  // namespace

// The list contains repeats, which do not change the outcome of a check because it stops at the
// first match.
const std::vector<std::string_view>& fs_scope_patterns() {
  static const std::vector<std::string_view> patterns = [] {
    std::vector<std::string_view> all(kAppDirPatterns.begin(), kAppDirPatterns.end());
    all.insert(all.end(), kAppDirPatterns.begin(), kAppDirPatterns.end());
    all.push_back("$APPDATA/**");
    return all;
  }();
  return patterns;
}

// `data` and `local_data` are the same directory here, and logs live inside it. The identifier
// must not start with "/", since joining an absolute path would discard the base directory.
AppDirectories AppDirectories::for_identifier(std::string_view identifier) {
  const std::string id(identifier);
  fs::path data = fs::path(g_get_user_data_dir()) / id;
  return {fs::path(g_get_user_config_dir()) / id, data, data, fs::path(g_get_user_cache_dir()) / id,
          data / "logs"};
}

// Text without a leading "$" passes through unchanged. An unknown placeholder gives no value, and
// the FsScope constructor then leaves that pattern out.
std::optional<std::string> expand_placeholders(std::string_view pattern, const AppDirectories& dirs) {
  const std::pair<std::string_view, const fs::path*> kPlaceholders[] = {
      {"$APPCONFIG", &dirs.config},   {"$APPDATA", &dirs.data}, {"$APPLOCALDATA", &dirs.local_data},
      {"$APPCACHE", &dirs.cache},     {"$APPLOG", &dirs.log}};
  if (pattern.empty() || pattern.front() != '$') return std::string(pattern);
  for (const auto& [name, dir] : kPlaceholders) {
    if (pattern.substr(0, name.size()) != name) continue;
    std::string_view rest = pattern.substr(name.size());
    if (!rest.empty() && rest.front() != '/') continue;  // "$APPDATAX" is not "$APPDATA"
    return dir->string() + std::string(rest);
  }
  return std::nullopt;
}

bool glob_matches(std::string_view pattern, std::string_view path) {
  auto pattern_parts = split(pattern);
  auto path_parts = split(path);
  return match_parts(pattern_parts, path_parts);
}

std::optional<fs::path> resolve_path(std::string_view path, FinalLink final_link) {
  // Relative paths have no base here. A NUL byte would cut the string short in lstat, so the path
  // examined would differ from the path matched.
  if (path.empty() || path.find('\0') != std::string_view::npos || path.front() != '/') return std::nullopt;
  // Walked one component at a time, as the kernel walks it when the path is opened: each existing
  // component is looked at without following it, a link is replaced by its target (so a ".."
  // after it applies to the target), and a missing component is taken as it stands.
  constexpr int kMaxLinks = 40;
  std::deque<std::string> pending;
  auto push_front_parts = [&pending](std::string_view text) {
    std::vector<std::string_view> parts = split(text);
    // Going backwards while pushing to the front keeps the original order. Empty and "." parts are
    // dropped, so "//a/./b/" is walked as "a", "b".
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
      if (!it->empty() && *it != ".") pending.emplace_front(*it);
  };
  push_front_parts(path);
  fs::path resolved = "/";
  int links = 0;
  bool final_was_link = false;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      // The parent of "/" is "/" itself, so surplus ".." components cannot climb above the root.
      resolved = resolved.parent_path();
      continue;
    }
    const bool last = pending.empty();
    fs::path next = resolved / part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && (!last || final_link == FinalLink::follow)) {
      // Links that point at each other would otherwise keep the walk going forever; the 41st link
      // gives up.
      if (++links > kMaxLinks) return std::nullopt;
      std::error_code error;
      const fs::path target = fs::read_symlink(next, error);
      if (error) return std::nullopt;
      // A relative target continues from the link's own directory, which `resolved` still holds.
      // If /a/l points to "../b", then "/a/l/c" becomes "/b/c".
      if (target.is_absolute()) resolved = "/";
      push_front_parts(target.string());
      // Stays set through a chain of links, so the check after the walk covers the end of the
      // chain.
      final_was_link = final_was_link || last;
      continue;
    }
    resolved = std::move(next);
  }
  // A link that points nowhere names no file yet; writing through it would create one elsewhere.
  struct stat st {};
  if (final_was_link && ::lstat(resolved.c_str(), &st) != 0) return std::nullopt;
  return resolved;
}

FsScope::FsScope(const std::vector<std::string_view>& patterns, const AppDirectories& dirs) {
  for (std::string_view pattern : patterns)
    if (auto expanded = expand_placeholders(pattern, dirs)) patterns_.push_back(resolve_pattern(*expanded));
}

// Resolving touches the disk, so it is done before the lock is taken. The result is the resolved
// path that matched, not the text passed in.
std::optional<fs::path> FsScope::check(std::string_view path, FinalLink final_link) const {
  auto resolved = resolve_path(path, final_link);
  if (!resolved) return std::nullopt;
  const std::string text = resolved->string();
  std::lock_guard lock(mutex_);
  for (const std::string& pattern : patterns_)
    if (glob_matches(pattern, text)) return resolved;
  return std::nullopt;
}

// A file adds one exact pattern, a directory adds a second one for its contents. A path that
// cannot be resolved adds nothing.
void FsScope::allow_picked(const fs::path& path, bool directory) {
  auto resolved = resolve_path(path.string());
  if (!resolved) return;
  std::string base = escape_glob(resolved->string());
  std::lock_guard lock(mutex_);
  patterns_.push_back(base);
  if (directory) patterns_.push_back((base == "/" ? "" : base) + "/**");
}

}  // namespace context
