// File access for the page, limited to the file-system scope. Every path argument is resolved
// (absolute, normalised, links followed) and checked before use, and the command then works on
// the resolved path, so what was checked is what is touched. Files are written without following
// a final link, so a link planted after the check cannot redirect the write.
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "common/utf8.hpp"
#include "internal.hpp"
#include "webview_shell/services.hpp"

namespace webview_shell::services {
namespace {

namespace fs = std::filesystem;

// Builds the commands of the `fs` service. A command parses its JSON arguments into a small
// struct, passes its paths through `scoped`, and hands the resolved path together with the parsed
// arguments to a handler, which works on the former and takes the wording of its errors from the
// latter. A failure at one step becomes the error of the call and the later steps do not run.
// `open` and `read` meet through the application's resource table, where an open file keeps its
// position from one call to the next.
Result<fs::path> scoped(App& app, const std::string& path,
                        ::context::FinalLink final_link = ::context::FinalLink::follow) {
  auto resolved = app.fs_scope().check(path, final_link);
  if (!resolved) return fail<fs::path>("forbidden path: " + path);
  return *resolved;
}

// `path` is the text the page sent, not the resolved path. With `what` "read", path "a.txt" and a
// missing file the result is "failed to read a.txt: No such file or directory".
std::string failure(const char* what, const std::string& path, const std::error_code& error) {
  return std::string("failed to ") + what + " " + path + ": " + error.message();
}

// Reads `errno`, so it must run straight after the failed call, before another call can overwrite
// the value.
std::string failure(const char* what, const std::string& path) {
  return failure(what, path, std::error_code(errno, std::generic_category()));
}

Result<std::string> read_all(const fs::path& path, const std::string& shown) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail<std::string>(failure("read", shown));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail<std::string>(failure("read", shown));
  return data;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Returns -1 with `errno` set on failure. Without `append` an existing file is emptied by the open
// itself, before any byte is written. Mode 0644 applies only to a file created here, and the umask
// narrows it.
int open_for_writing(const fs::path& path, bool append) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
}

Result<bool> write_all(const fs::path& path, const std::string& shown, std::string_view data, bool append) {
  Descriptor out{open_for_writing(path, append)};
  if (out.fd < 0) return fail<bool>(failure("write", shown));
  // One `write` may take only part of the data, so the view shrinks by what was accepted until
  // nothing is left: if 4096 of 10000 bytes go out, the next round starts at byte 4096. Empty data
  // skips the loop.
  while (!data.empty()) {
    const ssize_t written = ::write(out.fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail<bool>(failure("write", shown));
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  // Some file systems report a failed write only at close, so the result is checked here. The
  // exchange leaves -1 behind, which keeps the destructor from closing the same number again.
  if (::close(std::exchange(out.fd, -1)) != 0) return fail<bool>(failure("write", shown));
  return true;
}

// Copies in the kernel, so a large file never passes through this process's memory.
Result<bool> copy_all(const fs::path& from, const fs::path& to, const std::string& shown) {
  // Opening the target would empty the source first.
  if (from == to) return fail<bool>(failure("copy", shown, std::make_error_code(std::errc::file_exists)));
  // The source is opened first, so a missing or unreadable source fails before the target is
  // created or emptied.
  Descriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return fail<bool>(failure("copy", shown));
  // Must not be opened for appending: `sendfile` refuses a target with O_APPEND.
  Descriptor out{open_for_writing(to, false)};
  if (out.fd < 0) return fail<bool>(failure("copy", shown));
  for (;;) {
    // The null offset makes the kernel advance the source's own position, so each round continues
    // where the last one stopped. A round moves at most 1 GiB; 0 means the end of the source.
    const ssize_t sent = ::sendfile(out.fd, in.fd, nullptr, 1 << 30);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return fail<bool>(failure("copy", shown));
    if (sent == 0) break;
  }
  if (::close(std::exchange(out.fd, -1)) != 0) return fail<bool>(failure("copy", shown));
  return true;
}

Json file_info(const struct stat& st) {
  // Whole milliseconds since the epoch; the integer division drops the rest. 12 s and 345678901 ns
  // give 12345.
  auto ms = [](const struct timespec& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec / 1000000); };
  // `mode` is the full st_mode, file type bits included, so a regular file with permissions 0644
  // reports octal 100644. `readonly` looks at the owner's write bit alone and does not tell
  // whether this process may write.
  return {{"isFile", S_ISREG(st.st_mode)},
          {"isDirectory", S_ISDIR(st.st_mode)},
          {"isSymlink", S_ISLNK(st.st_mode)},
          {"size", static_cast<std::uint64_t>(st.st_size)},
          {"mtime", ms(st.st_mtim)},
          {"atime", ms(st.st_atim)},
          {"mode", st.st_mode},
          {"readonly", (st.st_mode & S_IWUSR) == 0}};
}

// Arguments of the single-path commands.
struct PathArgs {
  std::string path;
  bool recursive = false;
  bool append = false;
};

// An absent flag becomes false. Both flags are parsed for every command that uses this parser, so
// a refused flag fails the call even where the command ignores it.
Result<PathArgs> parse_path(const Json& a, std::string_view name) {
  auto path = args::string(a, "path", name);
  if (!path) return fail<PathArgs>(path.error());
  auto recursive = args::optional_boolean(a, "recursive", name);
  if (!recursive) return fail<PathArgs>(recursive.error());
  auto append = args::optional_boolean(a, "append", name);
  if (!append) return fail<PathArgs>(append.error());
  return PathArgs{*path, recursive->value_or(false), append->value_or(false)};
}

struct WriteArgs {
  PathArgs target;
  std::string data;
};

// `data` is text for write_text_file and an array of byte values for write_file.
Result<WriteArgs> parse_write(const Json& a, std::string_view name, bool text) {
  auto target = parse_path(a, name);
  if (!target) return fail<WriteArgs>(target.error());
  auto invalid = [name](std::string_view reason) { return fail<WriteArgs>(args::invalid("data", name, reason)); };
  // Tested before the lookup below, because `a` is const and `[]` on a const object requires the
  // key to exist.
  if (!a.is_object() || !a.contains("data")) return fail<WriteArgs>(args::missing("data", name));
  const Json& data = a["data"];
  if (text) {
    if (!data.is_string()) return invalid("invalid type, expected a string");
    return WriteArgs{*target, data.get<std::string>()};
  }
  if (!data.is_array()) return invalid("invalid type, expected a sequence of bytes");
  std::string bytes;
  bytes.reserve(data.size());
  for (const Json& b : data) {
    // Negative numbers, fractions and strings are not unsigned numbers and fail here. [72, 105]
    // becomes the two bytes "Hi", while 256 is refused; an empty array is valid and gives empty
    // contents.
    if (!b.is_number_unsigned() || b.get<unsigned>() > 255) return invalid("invalid value, expected a byte");
    bytes.push_back(static_cast<char>(b.get<unsigned>()));
  }
  return WriteArgs{*target, std::move(bytes)};
}

struct TwoPaths {
  std::string from, to;
};

// The keys come from the caller because the commands name their paths differently, such as
// `oldPath` for rename and `fromPath` for copy_file.
Result<TwoPaths> parse_two(const Json& a, std::string_view name, const char* from_key, const char* to_key) {
  auto from = args::string(a, from_key, name);
  if (!from) return fail<TwoPaths>(from.error());
  auto to = args::string(a, to_key, name);
  if (!to) return fail<TwoPaths>(to.error());
  return TwoPaths{*from, *to};
}

template <class Handle>
Command on_path(std::string name, Handle handle) {
  return command<PathArgs>(std::move(name), parse_path, [handle](PathArgs a, App& app) -> Result<Json> {
    auto path = scoped(app, a.path);
    if (!path) return fail<Json>(path.error());
    return handle(*path, a);
  });
}

// Both paths must pass before `handle` runs, so a refused second path leaves the first file
// untouched.
template <class Handle>
Command on_two_paths(std::string name, const char* from_key, const char* to_key, Handle handle) {
  return command<TwoPaths>(
      std::move(name), [from_key, to_key](const Json& a, std::string_view n) { return parse_two(a, n, from_key, to_key); },
      [handle](TwoPaths a, App& app) -> Result<Json> {
        auto from = scoped(app, a.from);
        if (!from) return fail<Json>(from.error());
        auto to = scoped(app, a.to);
        if (!to) return fail<Json>(to.error());
        return handle(*from, *to, a);
      });
}

Command writer(std::string name, bool text) {
  return command<WriteArgs>(
      std::move(name), [text](const Json& a, std::string_view n) { return parse_write(a, n, text); },
      [](WriteArgs a, App& app) -> Result<Json> {
        auto path = scoped(app, a.target.path);
        if (!path) return fail<Json>(path.error());
        auto written = write_all(*path, a.target.path, a.data, a.target.append);
        if (!written) return fail<Json>(written.error());
        return Json();
      });
}

// `follow` must match how the path was resolved: `lstat` keeps the final link in the path and
// passes false, otherwise the link's target would be described.
Result<Json> stat_of(const fs::path& path, const PathArgs& a, bool follow) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return fail<Json>(failure("stat", a.path));
  return file_info(st);
}

// A file opened by `open` for reading; the page reads it in pieces by its resource id.
struct OpenFile final : Resource {
  // Takes over the descriptor, which must be valid because the destructor closes it without a
  // test.
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile() override { ::close(fd); }
  const int fd;
  std::mutex reading;  // one read at a time keeps the file position meaningful
};

// The largest piece one `read` hands over: pieces cross the bridge as JSON.
constexpr std::uint64_t kMaxReadPiece = 1 << 20;

Command open_for_reading() {
  return command<PathArgs>("open", parse_path, [](PathArgs a, App& app) -> Result<Json> {
    auto path = scoped(app, a.path);
    if (!path) return fail<Json>(path.error());
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail<Json>(failure("open", a.path));
    return Json(app.resources().add(std::make_shared<OpenFile>(fd)));
  });
}

struct ReadArgs {
  std::uint32_t rid;
  std::uint64_t len;
};

Command read_piece() {
  return command<ReadArgs>(
      "read",
      [](const Json& a, std::string_view name) -> Result<ReadArgs> {
        auto rid = args::resource_id(a, name);
        if (!rid) return fail<ReadArgs>(rid.error());
        const Json* len = a.is_object() && a.contains("len") ? &a["len"] : nullptr;
        if (!len) return fail<ReadArgs>(args::missing("len", name));
        if (!len->is_number_unsigned()) return fail<ReadArgs>(args::invalid("len", name, "expected a byte count"));
        return ReadArgs{*rid, len->get<std::uint64_t>()};
      },
      [](ReadArgs a, App& app) -> Result<Json> {
        // The cast gives null for an unknown id and for a resource of another kind alike. The
        // shared pointer keeps the descriptor open until this read ends, even if the page closes
        // the resource meanwhile.
        auto file = std::dynamic_pointer_cast<OpenFile>(app.resources().find(a.rid));
        if (!file) return fail<Json>("resource id " + std::to_string(a.rid) + " is invalid");
        // A `len` of 5000000 is cut to 1048576 and a `len` of 10 stays 10, so the page cannot make
        // the buffer exceed the limit.
        std::string piece(std::min(a.len, kMaxReadPiece), '\0');
        std::lock_guard lock(file->reading);
        ssize_t got = 0;
        do got = ::read(file->fd, piece.data(), piece.size());
        while (got < 0 && errno == EINTR);
        if (got < 0) return fail<Json>(failure("read", "resource " + std::to_string(a.rid)));
        // May hold fewer bytes than asked for. For a `len` above 0, an empty array means the end
        // of the file.
        Json bytes = Json::array();
        for (ssize_t i = 0; i < got; ++i) bytes.push_back(static_cast<unsigned char>(piece[static_cast<std::size_t>(i)]));
        return bytes;
      });
}

}  // namespace

// Inside this function `fs::` still means std::filesystem, since a name before `::` is never
// looked up as a function.
Service fs() {
  return Service{
      "fs",
      {
          on_path("exists", [](const fs::path& p, const PathArgs&) -> Result<Json> {
            std::error_code ignored;
            return Json(fs::exists(p, ignored));
          }),
          on_path("stat", [](const fs::path& p, const PathArgs& a) { return stat_of(p, a, true); }),
          command<PathArgs>("lstat", parse_path, [](PathArgs a, App& app) -> Result<Json> {
            // Reports on a final link itself, so the link is checked where it lies, not its target.
            auto path = scoped(app, a.path, ::context::FinalLink::keep);
            if (!path) return fail<Json>(path.error());
            return stat_of(*path, a, false);
          }),
          on_path("mkdir", [](const fs::path& p, const PathArgs& a) -> Result<Json> {
            std::error_code error;
            if (a.recursive) fs::create_directories(p, error);
            else if (!fs::create_directory(p, error) && !error) error = std::make_error_code(std::errc::file_exists);
            if (error) return fail<Json>(failure("create directory", a.path, error));
            return Json();
          }),
          on_path("read_dir", [](const fs::path& p, const PathArgs& a) -> Result<Json> {
            std::error_code error;
            Json entries = Json::array();
            for (fs::directory_iterator it(p, error), end; !error && it != end; it.increment(error)) {
              // Kept apart from `error`, so an entry that vanishes during the listing does not
              // fail the whole call. A link to a directory reports both isDirectory and isSymlink,
              // as only the latter looks at the link itself.
              std::error_code ignored;
              entries.push_back({{"name", it->path().filename().string()},
                                 {"isDirectory", it->is_directory(ignored)},
                                 {"isFile", it->is_regular_file(ignored)},
                                 {"isSymlink", it->is_symlink(ignored)}});
            }
            if (error) return fail<Json>(failure("read directory", a.path, error));
            return entries;
          }),
          on_path("read_file", [](const fs::path& p, const PathArgs& a) -> Result<Json> {
            auto data = read_all(p, a.path);
            if (!data) return fail<Json>(data.error());
            Json bytes = Json::array();
            for (unsigned char c : *data) bytes.push_back(c);
            return bytes;
          }),
          on_path("read_text_file", [](const fs::path& p, const PathArgs& a) -> Result<Json> {
            auto data = read_all(p, a.path);
            if (!data) return fail<Json>(data.error());
            // The JSON library cannot serialise a string that is not UTF-8, so such a file is
            // refused here with a clear text; `read_file` can carry its bytes.
            if (!kelvora::is_valid_utf8(*data))
              return fail<Json>("failed to read " + a.path + ": not valid UTF-8 text");
            return Json(std::move(*data));
          }),
          open_for_reading(),
          read_piece(),
          writer("write_file", false),
          writer("write_text_file", true),
          on_path("create", [](const fs::path& p, const PathArgs& a) -> Result<Json> {
            // Opening does the work: a new file is created, and an existing one is emptied.
            auto written = write_all(p, a.path, {}, false);
            if (!written) return fail<Json>(written.error());
            return Json();
          }),
          on_path("remove", [](const fs::path& p, const PathArgs& a) -> Result<Json> {
            std::error_code error;
            const bool removed = a.recursive ? fs::remove_all(p, error) > 0 : fs::remove(p, error);
            // Removing something absent is no error to the library, only a false or a count of 0,
            // so it is turned into one here.
            if (!error && !removed) error = std::make_error_code(std::errc::no_such_file_or_directory);
            if (error) return fail<Json>(failure("remove", a.path, error));
            return Json();
          }),
          on_two_paths("rename", "oldPath", "newPath",
                       [](const fs::path& from, const fs::path& to, const TwoPaths& a) -> Result<Json> {
                         std::error_code error;
                         // An existing file at the new path is replaced.
                         fs::rename(from, to, error);
                         if (error) return fail<Json>(failure("rename", a.from, error));
                         return Json();
                       }),
          on_two_paths("copy_file", "fromPath", "toPath",
                       [](const fs::path& from, const fs::path& to, const TwoPaths& a) -> Result<Json> {
                         auto copied = copy_all(from, to, a.from);
                         if (!copied) return fail<Json>(copied.error());
                         return Json();
                       }),
      },
      nullptr,
      nullptr};
}

}  // namespace webview_shell::services
