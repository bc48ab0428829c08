// The `sql` host service: opens SQLite database files named by URL inside the application's
// configuration directory and runs statements on them with JSON parameters.
//
// Commands take the JSON argument object the page sent and answer through a completion, which
// receives either the JSON result or the error text the page is to see. Statement results are
// delivered on a thread of the database's pool (so a completion must be quick), and a host task
// is not held while a statement waits for the connection; answers known at once (bad arguments, a database not loaded, a
// closed pool) and the results of load and close come on the calling thread. load and close
// block their caller while the file is opened or the running statement finishes. Every member
// is safe to call from any thread; a completion must not call back into the service itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "sql_bridge/result.hpp"

namespace sql_bridge {

class Pool;

// Row objects keep their keys in column order, hence the ordered JSON type.
using Json = nlohmann::ordered_json;
using Reply = Result<Json>;
using Completion = std::function<void(Reply)>;
// Whether statements may attach the database file at `path` (as given in the statement). It
// is asked from a pool's worker thread. VACUUM INTO reaches it too: SQLite attaches the target.
using AttachPermission = std::function<bool(const std::string& path)>;

// Limits of each database's one-connection pool. The defaults are the product's; tests shorten
// the times so that recycling can be observed without waiting minutes.
struct PoolLimits {
  std::chrono::milliseconds acquire_timeout = std::chrono::seconds(30);
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(600);
  std::chrono::milliseconds max_lifetime = std::chrono::seconds(1800);
  std::size_t command_queue = 50;
  std::size_t row_queue = 50;
};

class SqlService {
 public:
  // `config_dir` is the application's configuration directory (created on first load). Statements
  // may attach only the files `may_attach` admits (none without it); DETACH and loading
  // extensions are refused, with SQLite's authorization error.
  explicit SqlService(std::filesystem::path config_dir, PoolLimits limits = {}, AttachPermission may_attach = {});
  ~SqlService();  // closes every pool
  SqlService(const SqlService&) = delete;
  SqlService& operator=(const SqlService&) = delete;

  // {db} -> db. Opens a fresh pool and puts it in place of any earlier one under that URL.
  void load(Json args, Completion done);
  // {db, query, values} -> [rows affected, last inserted row id]
  void execute(Json args, Completion done);
  // {db, query, values} -> [{column: value, ...}, ...]
  void select(Json args, Completion done);
  // {db?} -> true. Closes the named pool, or every pool; a closed pool stays loaded.
  void close(Json args, Completion done);

  // Exit handler: interrupts the running statements, fails the waiting ones and closes every
  // pool, blocking until each connection has shut (at once, whatever was running).
  void close_all();

 private:
  std::shared_ptr<Pool> find(const std::string& url) const;
  void run(bool fetch_rows, Json args, Completion done);

  const std::filesystem::path config_dir_;
  const PoolLimits limits_;
  const AttachPermission may_attach_;
  mutable std::shared_mutex instances_lock_;
  // Keyed by the URL exactly as the caller sent it.
  std::map<std::string, std::shared_ptr<Pool>> instances_;
};

}  // namespace sql_bridge
