// The `sql` host service: the registry of open databases and the four commands over it.
//
// Thread safety
// -------------
// Commands may arrive on any thread, several at once. The registry (URL -> pool) sits behind a
// read-write lock: statements and close take it shared just long enough to find their pool,
// load takes it exclusively only to put a new pool in place. A pool that load replaces (or
// the service drops) finishes the statements already queued on it before it goes away. How a
// pool queues and runs statements, and on which threads it answers, is written down in pool.cpp.
#include "sql_bridge/sql_service.hpp"

#include <mutex>
#include <utility>
#include <vector>

#include "common/invalid_args.hpp"
#include "database_file.hpp"
#include "errors.hpp"
#include "pool.hpp"

namespace sql_bridge {
namespace {

// Moves a string argument of `command` out of the argument object.
Result<std::string> take_text(Json& args, const char* name, const char* command) {
  const auto found = args.is_object() ? args.find(name) : args.end();
  if (!args.is_object() || found == args.end()) return Error{kelvora::missing_arg(name, command)};
  if (!found->is_string()) return Error{kelvora::wrong_type_arg(name, command, *found, "a string")};
  return std::move(found->get_ref<std::string&>());
}

}  // namespace

SqlService::SqlService(std::filesystem::path config_dir, PoolLimits limits, AttachPermission may_attach)
    : config_dir_(std::move(config_dir)), limits_(limits), may_attach_(std::move(may_attach)) {}

SqlService::~SqlService() { close_all(); }

std::shared_ptr<Pool> SqlService::find(const std::string& url) const {
  std::shared_lock lock(instances_lock_);
  const auto found = instances_.find(url);
  return found == instances_.end() ? nullptr : found->second;
}

void SqlService::load(Json args, Completion done) {
  Result<std::string> url = take_text(args, "db", "load");
  if (!url) return done(Error{url.error()});
  Result<std::filesystem::path> file = prepare_database_file(url.value(), config_dir_);
  if (!file) return done(Error{file.error()});
  Result<std::shared_ptr<Pool>> pool = Pool::open(std::move(file).value(), limits_, may_attach_);
  if (!pool) return done(Error{pool.error()});

  std::shared_ptr<Pool> replaced;
  {
    std::unique_lock lock(instances_lock_);
    replaced = std::exchange(instances_[url.value()], std::move(pool).value());
  }
  replaced.reset();  // outside the lock: it may still be finishing queued statements
  done(Json(std::move(url).value()));
}

void SqlService::execute(Json args, Completion done) { run(false, std::move(args), std::move(done)); }

void SqlService::select(Json args, Completion done) { run(true, std::move(args), std::move(done)); }

void SqlService::run(bool fetch_rows, Json args, Completion done) {
  const char* command = fetch_rows ? "select" : "execute";
  Result<std::string> url = take_text(args, "db", command);
  if (!url) return done(Error{url.error()});
  Result<std::string> query = take_text(args, "query", command);
  if (!query) return done(Error{query.error()});
  const auto values = args.find("values");
  if (values == args.end()) return done(Error{kelvora::missing_arg("values", command)});
  if (!values->is_array()) return done(Error{kelvora::wrong_type_arg("values", command, *values, "a sequence")});
  const std::shared_ptr<Pool> pool = find(url.value());
  if (!pool) return done(errors::not_loaded(url.value()));
  pool->submit(fetch_rows ? Pool::Kind::select : Pool::Kind::execute, std::move(query).value(), std::move(*values), std::move(done));
}

void SqlService::close(Json args, Completion done) {
  std::vector<std::string> urls;
  if (args.is_object() && args.contains("db") && !args["db"].is_null()) {
    Result<std::string> url = take_text(args, "db", "close");
    if (!url) return done(Error{url.error()});
    urls.push_back(std::move(url).value());
  } else {
    std::shared_lock lock(instances_lock_);
    for (const auto& [url, pool] : instances_) urls.push_back(url);
  }
  for (const std::string& url : urls) {
    const std::shared_ptr<Pool> pool = find(url);
    if (!pool) return done(errors::not_loaded(url));
    pool->close();
  }
  done(Json(true));
}

void SqlService::close_all() {
  std::vector<std::shared_ptr<Pool>> pools;
  {
    std::shared_lock lock(instances_lock_);
    for (const auto& [url, pool] : instances_) pools.push_back(pool);
  }
  for (const auto& pool : pools) pool->stop();
}

}  // namespace sql_bridge
