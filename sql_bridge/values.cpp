/*
 * Carries values across the SQLite boundary in both directions. Before a statement runs,
 * bind_parameters hands one JSON value to each placeholder through bind_one, while the caller's
 * `next` keeps the position in the array from one statement to the next. Once a step has produced
 * a row, decode_column turns one of its columns into JSON, choosing by storage class. SQLite
 * failures come back as error results.
 */
#include "values.hpp"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "common/utf8.hpp"

namespace sql_bridge {
namespace {

int bind_one(sqlite3_stmt* statement, int slot, const Json& value) {
  using Kind = Json::value_t;
  switch (value.type()) {
    case Kind::null:
    case Kind::discarded:
      return sqlite3_bind_null(statement, slot);
    case Kind::string: {
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(statement, slot, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    case Kind::number_integer:
    case Kind::number_unsigned:
    case Kind::number_float:
      // Integers take this path too: 2 is bound as 2.0, and a column with INTEGER affinity stores
      // it as the integer 2 again.
      return sqlite3_bind_double(statement, slot, value.get<double>());
    case Kind::boolean: {
      const std::string_view text = value.get<bool>() ? "true" : "false";
      return sqlite3_bind_text64(statement, slot, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    case Kind::array:
    case Kind::object:
    case Kind::binary: {
      const std::string text = value.dump();
      // The dumped text dies when this function returns, so SQLite must take its own copy. The
      // string literals above live as long as the program and need none.
      return sqlite3_bind_text64(statement, slot, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
  return SQLITE_MISUSE;
}

}  // namespace

Status bind_parameters(sqlite3_stmt* statement, const Json& values, std::size_t& next) {
  const int count = sqlite3_bind_parameter_count(statement);
  // Slots count from 1, values from 0. With three values and two statements of one and two
  // placeholders, `next` goes 0, 1, 3. Surplus values are not an error here.
  for (int slot = 1; slot <= count && next < values.size(); ++slot, ++next) {
    if (const int rc = bind_one(statement, slot, values[next]); rc != SQLITE_OK) {
      return errors::database(rc, sqlite3_errstr(rc));
    }
  }
  return ok_status();
}

Result<Json> decode_column(sqlite3_stmt* statement, int index) {
  switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL:
      return Json(nullptr);
    case SQLITE_INTEGER:
      return Json(static_cast<std::int64_t>(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT: {
      const double number = sqlite3_column_double(statement, index);
      return std::isfinite(number) ? Json(number) : Json(nullptr);
    }
    case SQLITE_TEXT: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
      // The size is asked for after the text, so that it counts the bytes of the UTF-8 form just
      // fetched.
      const int size = sqlite3_column_bytes(statement, index);
      if (data == nullptr) {
        if (sqlite3_errcode(sqlite3_db_handle(statement)) == SQLITE_NOMEM) {
          return errors::decoding_column(index, "out of memory");
        }
        return Json(std::string());
      }
      // The explicit length keeps text that contains a NUL byte whole.
      const std::string_view text(data, static_cast<std::size_t>(size));
      return kelvora::is_valid_utf8(text) ? Json(text) : Json(nullptr);
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, index));
      const int size = sqlite3_column_bytes(statement, index);
      // SQLite returns a null pointer for an empty blob as well, so only null with a size above 0
      // means failure; x'' decodes to [].
      if (bytes == nullptr && size > 0) return errors::decoding_column(index, "out of memory");
      Json array = Json::array();
      auto& items = array.get_ref<Json::array_t&>();
      items.reserve(static_cast<std::size_t>(size));
      for (int i = 0; i < size; ++i) items.emplace_back(static_cast<unsigned>(bytes[i]));
      return array;
    }
    default:
      return errors::unsupported_datatype(std::to_string(sqlite3_column_type(statement, index)));
  }
}

}  // namespace sql_bridge
