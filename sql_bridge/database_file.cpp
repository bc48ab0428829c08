#include "database_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "errors.hpp"
#include "common/utf8.hpp"

namespace sql_bridge {
namespace {

constexpr std::string_view kScheme = "sqlite";

// Only names that stay below the configuration directory are accepted, so page script cannot
// open or create a database anywhere else on the machine.
bool stays_inside(const std::filesystem::path& name) {
  if (name.empty() || name.has_root_path()) return false;
  const std::filesystem::path normal = name.lexically_normal();
  return !normal.empty() && normal != "." && *normal.begin() != "..";
}

// An empty file is a valid empty SQLite database; the connection itself never creates one.
Status create_if_missing(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return ok_status();
  }
  if (errno == EEXIST) return ok_status();
  return errors::io(std::strerror(errno));
}

}  // namespace

Result<std::filesystem::path> prepare_database_file(std::string_view url, const std::filesystem::path& config_dir) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(0, colon) != kScheme) return errors::invalid_url(url);
  const std::string_view name = url.substr(colon + 1);
  if (!kelvora::is_valid_utf8(name)) return errors::unqualified_path();
  const std::filesystem::path relative(name);
  if (!stays_inside(relative)) return errors::invalid_url(url);

  if (config_dir.empty()) return errors::no_config_path();
  std::error_code failure;
  std::filesystem::create_directories(config_dir, failure);
  if (failure) return errors::cannot_create_config_dir();

  std::filesystem::path file = config_dir / relative.lexically_normal();
  if (Status created = create_if_missing(file); !created) return Error{created.error()};
  return file;
}

}  // namespace sql_bridge
