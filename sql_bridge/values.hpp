// How JSON parameters bind to placeholders and how stored values come back as JSON. Only the
// JSON kind of a parameter and the storage class of a value count, never the declared column
// type: the column's affinity decides what is finally stored.
//
//   bind:    null -> NULL, string -> TEXT, any number -> REAL, true/false -> TEXT "true"/"false",
//            array/object -> TEXT of its compact JSON
//   decode:  NULL -> null, INTEGER -> integer, REAL -> number (non-finite -> null),
//            TEXT -> string (invalid UTF-8 -> null), BLOB -> array of bytes 0-255
#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

#include "sql_bridge/result.hpp"
#include "sql_bridge/sql_service.hpp"

struct sqlite3_stmt;

namespace sql_bridge {

// Binds values[next], values[next + 1], ... to the statement's placeholders 1..count and advances
// `next` past them, so the statements of one query text consume the array in order. Placeholders
// left without a value stay NULL. String parameters are bound without copying: `values` must
// outlive the statement's run, and the bindings must be cleared before it is reused.
Status bind_parameters(sqlite3_stmt* statement, const Json& values, std::size_t& next);

// The value of result column `index` of the current row.
Result<Json> decode_column(sqlite3_stmt* statement, int index);

}  // namespace sql_bridge
