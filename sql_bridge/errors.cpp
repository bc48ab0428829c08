/*
 * Turns failures into Error values that hold a finished message. Texts with a variable ending
 * share one helper that joins prefix and detail, while fixed texts are returned as they are.
 * Nothing is kept between calls.
 */
#include "errors.hpp"

#include <sqlite3.h>

namespace sql_bridge::errors {
namespace {

// Copies both views into the new string, so callers may pass temporaries such as the result of
// std::to_string.
Error text(std::string_view prefix, std::string_view detail) {
  std::string message;
  message.reserve(prefix.size() + detail.size());
  message.append(prefix).append(detail);
  return Error{std::move(message)};
}

}  // namespace

// Code 2067 with message "m" gives "error returned from database: (code: 2067) m".
Error database(int extended_code, std::string_view message) {
  return text("error returned from database: (code: " + std::to_string(extended_code) + ") ", message);
}

// Call this before any further SQLite call on the connection, which could replace the code and
// message read here.
Error database(sqlite3* db) { return database(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

Error invalid_url(std::string_view url) { return text("invalid connection url: ", url); }

Error not_loaded(std::string_view url) {
  std::string message = "database ";
  message.append(url).append(" not loaded");
  return Error{std::move(message)};
}

Error unsupported_datatype(std::string_view type_name) { return text("unsupported datatype: ", type_name); }

Error pool_timed_out() { return Error{"pool timed out while waiting for an open connection"}; }

Error pool_closed() { return Error{"attempted to acquire a connection on a closed pool"}; }

Error worker_crashed() { return Error{"attempted to communicate with a crashed background worker"}; }

Error io(std::string_view system_text) { return text("error communicating with database: ", system_text); }

Error decoding_column(int index, std::string_view reason) {
  return text("error occurred while decoding column " + std::to_string(index) + ": ", reason);
}

Error no_config_path() { return Error{"No App config path was found!"}; }

Error cannot_create_config_dir() { return Error{"Couldn't create app config dir"}; }

Error unqualified_path() { return Error{"Problem creating fully qualified path to Database file!"}; }

}  // namespace sql_bridge::errors
