// The service's error texts. Callers in the front end test these by substring, so each text is
// built in exactly one place.
#pragma once

#include <string>
#include <string_view>

#include "sql_bridge/result.hpp"

struct sqlite3;

namespace sql_bridge::errors {

// SQLite refused or failed a statement: its extended result code and its own message.
Error database(int extended_code, std::string_view message);
// The connection's current error, as database().
Error database(sqlite3* db);
Error invalid_url(std::string_view url);
Error not_loaded(std::string_view url);
Error unsupported_datatype(std::string_view type_name);
Error pool_timed_out();
Error pool_closed();
Error worker_crashed();
Error io(std::string_view system_text);
Error decoding_column(int index, std::string_view reason);

// Faults that abort a load: the configuration directory is unknown or cannot be made.
Error no_config_path();
Error cannot_create_config_dir();
Error unqualified_path();

}  // namespace sql_bridge::errors
