// From a database URL to the file it names inside the configuration directory.
#pragma once

#include <filesystem>
#include <string_view>

#include "sql_bridge/result.hpp"

namespace sql_bridge {

// Checks `url` ("sqlite:" and a file name relative to `config_dir`), creates the directory and an
// empty database file when missing, and returns the file's full path. A URL of another scheme, or
// a name that is absolute or climbs out of the directory, fails with the invalid-URL text and
// creates nothing.
Result<std::filesystem::path> prepare_database_file(std::string_view url, const std::filesystem::path& config_dir);

}  // namespace sql_bridge
