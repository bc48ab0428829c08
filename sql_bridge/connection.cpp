#include "connection.hpp"

#include <sqlite3.h>

#include <string_view>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "values.hpp"

namespace sql_bridge {
namespace {

constexpr int kBusyTimeoutMs = 5000;
// How many virtual-machine steps run between two looks at the stop flag.
constexpr int kStopCheckSteps = 1000;
// Sent in this order on every new connection.
constexpr const char* kPragmas[] = {
    "PRAGMA journal_mode = WAL",
    "PRAGMA foreign_keys = ON",
    "PRAGMA synchronous = NORMAL",
};

// Statements come from the page: they may not reach files outside what the rules admit, nor
// detach (which would let a name be attached again elsewhere), nor load native code.
int authorize(void* data, int action, const char* first, const char* second, const char*, const char*) {
  const auto& rules = *static_cast<const ConnectionRules*>(data);
  switch (action) {
    case SQLITE_ATTACH:
      return first != nullptr && rules.may_attach && rules.may_attach(first) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DETACH:
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      return second != nullptr && sqlite3_stricmp(second, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

int stop_requested(void* data) {
  return static_cast<const ConnectionRules*>(data)->stopping.load(std::memory_order_relaxed) ? 1 : 0;
}

bool only_space(const char* begin, const char* end) {
  for (; begin < end; ++begin) {
    if (*begin != ' ' && *begin != '\t' && *begin != '\n' && *begin != '\r' && *begin != ';') return false;
  }
  return true;
}

// Result columns under their names; of columns sharing a name, the key keeps the first one's
// position and the last one's value.
using RowLayout = std::vector<std::pair<std::string, int>>;

RowLayout layout_of(sqlite3_stmt* statement) {
  RowLayout layout;
  const int count = sqlite3_column_count(statement);
  layout.reserve(static_cast<std::size_t>(count));
  for (int column = 0; column < count; ++column) {
    const char* raw = sqlite3_column_name(statement, column);
    std::string name = raw != nullptr ? raw : "";
    bool seen = false;
    for (auto& [key, source] : layout) {
      if (key == name) {
        source = column;
        seen = true;
        break;
      }
    }
    if (!seen) layout.emplace_back(std::move(name), column);
  }
  return layout;
}

}  // namespace

StatementCache::~StatementCache() { clear(); }

void StatementCache::clear() {
  for (auto& [sql, entry] : entries_) sqlite3_finalize(entry.statement);
  entries_.clear();
  order_.clear();
}

sqlite3_stmt* StatementCache::find(const std::string& sql) {
  const auto found = entries_.find(sql);
  if (found == entries_.end()) return nullptr;
  order_.splice(order_.begin(), order_, found->second.position);
  return found->second.statement;
}

void StatementCache::insert(const std::string& sql, sqlite3_stmt* statement) {
  if (entries_.size() >= kCapacity) {
    const auto oldest = entries_.find(*order_.back());
    sqlite3_finalize(oldest->second.statement);
    order_.pop_back();
    entries_.erase(oldest);
  }
  const auto [placed, inserted] = entries_.try_emplace(sql, Entry{statement, {}});
  (void)inserted;
  order_.push_front(&placed->first);
  placed->second.position = order_.begin();
}

Connection::Connection(sqlite3* db) : db_(db) {}

Connection::~Connection() {
  cache_.clear();
  sqlite3_close_v2(db_);
}

Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& file, const ConnectionRules& rules) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
    Error failure = db != nullptr ? errors::database(db) : errors::database(rc, sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return failure;
  }
  std::unique_ptr<Connection> connection(new Connection(db));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  auto* shared_rules = const_cast<ConnectionRules*>(&rules);  // SQLite's callbacks take void*
  sqlite3_set_authorizer(db, authorize, shared_rules);
  sqlite3_progress_handler(db, kStopCheckSteps, stop_requested, shared_rules);
  for (const char* pragma : kPragmas) {
    if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) return errors::database(db);
  }
  return connection;
}

bool Connection::in_transaction() const noexcept { return sqlite3_get_autocommit(db_) == 0; }

Result<Json> Connection::execute(const std::string& query, const Json& values) {
  std::uint64_t changed = 0;
  if (Status done = run(query, values, changed, nullptr); !done) return Error{done.error()};
  return Json::array({changed, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_))});
}

Status Connection::select(const std::string& query, const Json& values,
                          const std::function<void(Json&&)>& on_row) {
  RowLayout layout;
  std::uint64_t changed = 0;
  return run(query, values, changed, [&](sqlite3_stmt* statement, bool first) -> Status {
    if (first) layout = layout_of(statement);
    Json row = Json::object();
    auto& fields = static_cast<Json::object_t::Container&>(row.get_ref<Json::object_t&>());
    fields.reserve(layout.size());
    for (const auto& [name, column] : layout) {
      Result<Json> value = decode_column(statement, column);
      if (!value) return Error{value.error()};
      fields.emplace_back(name, std::move(value).value());
    }
    on_row(std::move(row));
    return ok_status();
  });
}

Status Connection::run(const std::string& query, const Json& values, std::uint64_t& changed,
                       const StepRow& on_row) {
  std::size_t next = 0;
  if (sqlite3_stmt* cached = cache_.find(query)) return run_statement(cached, values, next, changed, on_row);

  // A text of several statements runs them in turn, each prepared only after the one before has
  // run (it may create what the next one names). Only single statements are cached.
  const char* cursor = query.data();
  const char* const end = cursor + query.size();
  bool first = true;
  while (cursor < end) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, cursor, static_cast<int>(end - cursor), SQLITE_PREPARE_PERSISTENT, &statement,
                           &tail) != SQLITE_OK) {
      return errors::database(db_);
    }
    if (statement == nullptr) break;  // only white space or comments were left
    const bool cacheable = first && only_space(tail, end);
    Status done = run_statement(statement, values, next, changed, on_row);
    if (cacheable) {
      cache_.insert(query, statement);
    } else {
      sqlite3_finalize(statement);
    }
    if (!done) return done;
    cursor = tail;
    first = false;
  }
  return ok_status();
}

Status Connection::run_statement(sqlite3_stmt* statement, const Json& values, std::size_t& next,
                                 std::uint64_t& changed, const StepRow& on_row) {
  Status outcome = bind_parameters(statement, values, next);
  const sqlite3_int64 total_before = sqlite3_total_changes64(db_);
  bool first = true;
  while (outcome) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      if (on_row) outcome = on_row(statement, first);
      first = false;
    } else if (rc == SQLITE_DONE) {
      // sqlite3_changes() keeps the count of the last data change, so a statement that changed
      // nothing (DDL, BEGIN) would otherwise report an earlier statement's rows.
      if (sqlite3_total_changes64(db_) != total_before) changed += static_cast<std::uint64_t>(sqlite3_changes64(db_));
      break;
    } else {
      outcome = errors::database(db_);
    }
  }
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return outcome;
}

}  // namespace sql_bridge
