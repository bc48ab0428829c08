// Speed of the SQL service's statement path against the same work done directly on the SQLite C
// API in this process: (a) `SELECT ?` round trips, (b) 10,000 INSERTs inside BEGIN/COMMIT, sent
// one by one as the front end sends them, (c) one select of 10,000 rows decoded to JSON.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "sql_bridge/sql_service.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using json = sql_bridge::Json;  // the service's argument and reply type
using sql_bridge::Reply;
using sql_bridge::SqlService;

// A sample is taken per round trip, and this many on each side feed the medians in main.
constexpr int kRoundTrips = 20000;
// Also the row count that main checks in each select reply, so the inserts and the check stay in
// step.
constexpr int kRows = 10000;
constexpr const char* kInsert = "INSERT INTO items (name, price, qty, note) VALUES (?, ?, ?, ?)";
constexpr const char* kSelectAll = "SELECT id, name, price, qty, note FROM items";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its samples by value because nth_element reorders them, so the caller's vector keeps its
// order. With an even count it gives the upper middle: 20,000 samples yield index 10,000. The
// vector must not be empty.
double median(std::vector<double> samples) {
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  return samples[samples.size() / 2];
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "sql_bridge bench: %s\n", what.c_str());
  std::exit(1);
}

class ServiceSide {
 public:
  // The load comes first, and every later call names the same db string, so the three places must
  // agree.
  explicit ServiceSide(const std::filesystem::path& dir) : service_(dir) {
    call(&SqlService::load, {{"db", "sqlite:bench.db"}});
    execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INTEGER, note TEXT)");
  }

  // Turns a callback command into a blocking call: the reply arrives through a promise, and an
  // error reply ends the program. Each statement therefore waits for the previous reply, which is
  // what makes the inserts go one by one.
  Reply call(void (SqlService::*command)(json, sql_bridge::Completion), json args) {
    std::promise<Reply> answered;
    (service_.*command)(std::move(args), [&](Reply reply) { answered.set_value(std::move(reply)); });
    // The completion refers to the promise in this stack frame, so the function has to wait here
    // before it may return.
    Reply reply = answered.get_future().get();
    if (!reply.ok()) die(reply.error());
    return reply;
  }
  Reply execute(const char* query, json values = json::array()) {
    return call(&SqlService::execute, {{"db", "sqlite:bench.db"}, {"query", query}, {"values", std::move(values)}});
  }
  Reply select(const char* query, json values = json::array()) {
    return call(&SqlService::select, {{"db", "sqlite:bench.db"}, {"query", query}, {"values", std::move(values)}});
  }

 private:
  SqlService service_;
};

class DirectSide {
 public:
  explicit DirectSide(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) die(sqlite3_errmsg(db_));
    // In WAL mode with synchronous NORMAL, a commit does not wait for a sync to disk, so these two
    // settings shape the direct insert figure.
    run("PRAGMA journal_mode = WAL");
    run("PRAGMA synchronous = NORMAL");
    run("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INTEGER, note TEXT)");
  }
  ~DirectSide() {
    // Statements go before the connection, since sqlite3_close refuses while any is left.
    // Finalizing a null one does nothing, so slots that were never used are fine.
    for (auto* statement : {select_one_, insert_, select_all_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  void run(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db_));
  }
  // Compiles on first use and stores the statement in the caller's slot, so later calls skip
  // parsing. Because the statement is shared between calls, each user must reset it when done.
  sqlite3_stmt* prepared(sqlite3_stmt*& slot, const char* sql) {
    if (slot == nullptr && sqlite3_prepare_v2(db_, sql, -1, &slot, nullptr) != SQLITE_OK) die(sqlite3_errmsg(db_));
    return slot;
  }
  void select_one(int value) {
    sqlite3_stmt* statement = prepared(select_one_, "SELECT ?");
    sqlite3_bind_double(statement, 1, value);
    while (sqlite3_step(statement) == SQLITE_ROW) (void)sqlite3_column_double(statement, 0);
    // Without the reset, the next call's bind would be refused as misuse.
    sqlite3_reset(statement);
  }
  void insert(int i) {
    sqlite3_stmt* statement = prepared(insert_, kInsert);
    const std::string name = "item " + std::to_string(i);
    // SQLITE_STATIC makes no copy, so name has to live through the step below. The next call binds
    // a new string before it steps again.
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(statement, 2, i * 1.25);
    // Bound as a double, but the column's INTEGER affinity stores a whole number: i = 20 gives
    // price 25.0 and qty 3.
    sqlite3_bind_double(statement, 3, i % 17);
    sqlite3_bind_null(statement, 4);
    if (sqlite3_step(statement) != SQLITE_DONE) die(sqlite3_errmsg(db_));
    sqlite3_reset(statement);
  }
  // Reads every value, as the service must, but builds no JSON.
  std::size_t select_all() {
    sqlite3_stmt* statement = prepared(select_all_, kSelectAll);
    // A mix of text lengths and small flags that uses each value read, not a true byte count. The
    // first row (id 1, "item 0", 0.0, 0, null) adds 1 + 6 + 0 + 0 + 0 = 7.
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < 5; ++column) {
        (void)sqlite3_column_name(statement, column);
        switch (sqlite3_column_type(statement, column)) {
          case SQLITE_TEXT: bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column)); break;
          case SQLITE_INTEGER: bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, column) & 1); break;
          case SQLITE_FLOAT: bytes += sqlite3_column_double(statement, column) > 0 ? 1 : 0; break;
          default: break;
        }
      }
    }
    sqlite3_reset(statement);
    return bytes;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_one_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_all_ = nullptr;
};

// The ratio is service over direct, so 2.0x means the service took twice as long. The widths match
// the heading row printed in main.
void line(const char* what, double bridge, double direct, const char* unit) {
  std::printf("%-44s %12.4f %12.4f %10.1fx  %s\n", what, bridge, direct, bridge / direct, unit);
}

}  // namespace

int main(int argc, char** argv) {
  // --json prints the figures as one JSON object, for the page-level benchmark to set beside its own.
  const bool as_json = argc > 1 && std::string(argv[1]) == "--json";
  // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/sql_bridge_bench_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) die("cannot make a temporary directory");
  const std::filesystem::path dir = pattern;

  double round_trip_ms = 0;
  {
    // Both sides live in this inner block so that their destructors run before the directory is
    // removed below.
    ServiceSide service(dir / "service");
    DirectSide direct(dir / "direct.db");

    std::vector<double> bridge_samples, direct_samples;
    bridge_samples.reserve(kRoundTrips);
    direct_samples.reserve(kRoundTrips);
    // The two sides alternate within each pass, so a slow spell of the machine falls on both sets
    // of samples. Building the JSON arguments counts towards the service's time.
    for (int i = 0; i < kRoundTrips; ++i) {
      Clock::time_point start = Clock::now();
      service.select("SELECT ?", json::array({i}));
      bridge_samples.push_back(ms_since(start));
      start = Clock::now();
      direct.select_one(i);
      direct_samples.push_back(ms_since(start));
    }
    round_trip_ms = median(bridge_samples);

    Clock::time_point start = Clock::now();
    // One transaction spans all the rows; without it each INSERT would commit by itself and commit
    // cost would swamp the statement path.
    service.execute("BEGIN");
    for (int i = 0; i < kRows; ++i) {
      service.execute(kInsert, json::array({"item " + std::to_string(i), i * 1.25, i % 17, nullptr}));
    }
    service.execute("COMMIT");
    const double bridge_insert = ms_since(start);
    start = Clock::now();
    direct.run("BEGIN");
    for (int i = 0; i < kRows; ++i) direct.insert(i);
    direct.run("COMMIT");
    const double direct_insert = ms_since(start);

    std::vector<double> bridge_select, direct_select;
    // Seven runs make the median the fourth smallest time.
    for (int repeat = 0; repeat < 7; ++repeat) {
      start = Clock::now();
      const Reply rows = service.select(kSelectAll);
      // A short reply would make the timing meaningless, so it ends the run.
      if (rows.value().size() != kRows) die("select returned the wrong number of rows");
      bridge_select.push_back(ms_since(start));
      start = Clock::now();
      direct.select_all();
      direct_select.push_back(ms_since(start));
    }

    if (as_json) {
      const json figures = {
          {"round_trip_ms", {{"service", round_trip_ms}, {"direct", median(direct_samples)}}},
          {"insert_ms", {{"service", bridge_insert}, {"direct", direct_insert}}},
          {"select_ms", {{"service", median(bridge_select)}, {"direct", median(direct_select)}}},
      };
      // With --json this is the only line on standard output, as the early return below skips the
      // closing summary.
      std::printf("%s\n", figures.dump().c_str());
    } else {
      std::printf("%-44s %12s %12s %11s\n", "", "service", "direct C API", "ratio");
      line("(a) SELECT ? round trip, median", round_trip_ms, median(direct_samples), "ms");
      line("(b) 10,000 INSERTs in BEGIN/COMMIT", bridge_insert, direct_insert, "ms");
      line("(c) select of 10,000 rows to JSON, median", median(bridge_select), median(direct_select), "ms");
    }
  }
  if (as_json) {
    std::filesystem::remove_all(dir);
    return 0;
  }
  std::filesystem::remove_all(dir);
  std::printf("sql_bridge: %.4f ms\n", round_trip_ms);
  return 0;
}
