// One open SQLite connection with the service's fixed settings and a cache of prepared
// statements. Not thread-safe: exactly one thread (the pool's worker) uses a connection.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "sql_bridge/result.hpp"
#include "sql_bridge/sql_service.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace sql_bridge {

// Least recently used prepared statements, keyed by their SQL text.
class StatementCache {
 public:
  static constexpr std::size_t kCapacity = 100;

  StatementCache() = default;
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The cached statement for `sql` (marked most recently used), or null.
  sqlite3_stmt* find(const std::string& sql);
  // Caches a statement not cached yet, finalizing the least recently used one when full.
  void insert(const std::string& sql, sqlite3_stmt* statement);
  // Finalizes every statement; done before the connection closes.
  void clear();

 private:
  // Points at the map's keys, which stay put when the map rehashes.
  using Order = std::list<const std::string*>;
  struct Entry {
    sqlite3_stmt* statement;
    Order::iterator position;
  };
  Order order_;  // most recent first
  std::unordered_map<std::string, Entry> entries_;
};

// What every connection of a pool enforces. Owned by the pool and outlives its connections.
struct ConnectionRules {
  // Which files ATTACH (and so VACUUM INTO) may reach; empty: none. DETACH and load_extension are
  // always refused.
  AttachPermission may_attach;
  // Once set, a running statement ends with SQLite's interrupted error within a few thousand
  // virtual-machine steps; set from any thread when the program exits.
  std::atomic<bool> stopping{false};
};

class Connection {
 public:
  // Opens an existing database file: busy timeout 5 s, then journal mode WAL, foreign keys on,
  // synchronous NORMAL, with `rules` installed. Fails with the database error text.
  static Result<std::unique_ptr<Connection>> open(const std::filesystem::path& file, const ConnectionRules& rules);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // True while a transaction begun on this connection is open.
  bool in_transaction() const noexcept;
  std::chrono::steady_clock::time_point opened_at() const noexcept { return opened_at_; }

  // Runs every statement of `query` -> [rows affected, last inserted row id].
  Result<Json> execute(const std::string& query, const Json& values);

  // Runs every statement of `query`, handing each decoded row to `on_row` in result order.
  // Stops at the first failure, after which the rows already handed over are to be discarded.
  Status select(const std::string& query, const Json& values, const std::function<void(Json&&)>& on_row);

 private:
  explicit Connection(sqlite3* db);

  // Called for each result row; `first` marks the first row of each statement.
  using StepRow = std::function<Status(sqlite3_stmt*, bool first)>;
  Status run(const std::string& query, const Json& values, std::uint64_t& changed, const StepRow& on_row);
  Status run_statement(sqlite3_stmt* statement, const Json& values, std::size_t& next,
                       std::uint64_t& changed, const StepRow& on_row);

  sqlite3* db_;
  StatementCache cache_;
  const std::chrono::steady_clock::time_point opened_at_ = std::chrono::steady_clock::now();
};

}  // namespace sql_bridge
