// The one-connection pool: arrival order, bounded queues, the wait limit and recycling.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "lock_holder.hpp"
#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(ServiceTest, StatementsFromConcurrentCallersComeBackInTheOrderSent) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE log (caller INTEGER, seq INTEGER)");

  // Separate locks: a completion must never wait for a caller that may be held up sending.
  std::mutex send_lock;
  std::mutex answer_lock;
  std::vector<std::string> sent;
  std::vector<std::string> answered;
  std::vector<std::string> failures;
  constexpr int kCallers = 8;
  constexpr int kEach = 40;
  std::vector<std::thread> callers;
  for (int caller = 0; caller < kCallers; ++caller) {
    callers.emplace_back([&, caller] {
      for (int seq = 0; seq < kEach; ++seq) {
        const std::string id = std::to_string(caller) + "/" + std::to_string(seq);
        const bool read = seq % 3 == 0;
        json args = {{"db", "sqlite:kelvora.db"},
                     {"query", read ? "SELECT ? AS caller, ? AS seq" : "INSERT INTO log VALUES (?, ?)"},
                     {"values", {caller, seq}}};
        auto done = [&, id](Reply reply) {
          std::lock_guard lock(answer_lock);
          answered.push_back(id);
          if (!reply.ok()) failures.push_back(reply.error());
        };
        // Sending and noting down happen together, so `sent` is the arrival order.
        std::lock_guard lock(send_lock);
        sent.push_back(id);
        if (read) {
          service_->select(std::move(args), done);
        } else {
          service_->execute(std::move(args), done);
        }
      }
    });
  }
  for (auto& caller : callers) caller.join();
  // A final statement behind all the others: when it answers, everything before it has.
  must_execute("SELECT 1");

  std::scoped_lock lock(send_lock, answer_lock);
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(answered, sent);
  std::vector<std::string> written;
  for (const std::string& id : sent) {
    if (std::stoi(id.substr(id.find('/') + 1)) % 3 != 0) written.push_back(id);
  }
  std::vector<std::string> stored;
  for (const auto& row : must_select("SELECT caller, seq FROM log ORDER BY rowid")) {
    stored.push_back(std::to_string(row["caller"].get<int>()) + "/" + std::to_string(row["seq"].get<int>()));
  }
  EXPECT_EQ(stored, written);
}

class SmallQueues : public ServiceTest {
 protected:
  SmallQueues() : ServiceTest(PoolLimits{.command_queue = 1, .row_queue = 3}) {}
};

TEST_F(SmallQueues, FullQueuesHoldBackWithoutLosingWork) {
  ASSERT_TRUE(load().ok());
  const Json rows = must_select(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500) SELECT x FROM c");
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows.back()["x"], 500);

  // A select failing after some rows were streamed answers only the error, and none of its rows
  // leak into the next result.
  const Reply failed = select(
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500) "
      "SELECT abs(CASE WHEN x = 100 THEN -9223372036854775807 - 1 ELSE x END) AS x FROM c");
  EXPECT_EQ(failed.error(), "error returned from database: (code: 1) integer overflow");
  EXPECT_EQ(must_select("SELECT 7 AS x"), Json::parse(R"([{"x":7}])"));

  std::mutex lock;
  std::vector<int> answered;
  for (int i = 0; i < 20; ++i) {
    service_->select({{"db", "sqlite:kelvora.db"}, {"query", "SELECT ? AS i"}, {"values", {i}}}, [&](Reply reply) {
      std::lock_guard guard(lock);
      answered.push_back(reply.ok() ? static_cast<int>(reply.value()[0]["i"].get<double>()) : -1);
    });
  }
  must_execute("SELECT 1");
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
  std::lock_guard guard(lock);
  EXPECT_EQ(answered, expected);
}

class ShortWait : public ServiceTest {
 protected:
  ShortWait() : ServiceTest(PoolLimits{.acquire_timeout = 100ms}) {}
};

TEST_F(ShortWait, AStatementThatCannotReachTheConnectionInTimeFailsUnrun) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v)");
  std::promise<Reply> holder;
  {
    LockHolder other(config_dir() / "kelvora.db");
    ASSERT_TRUE(other.holding());
    // Waits on the other process's write lock (the busy timeout is 5 s), holding the one connection
    // for as long as the lock is held.
    service_->execute({{"db", "sqlite:kelvora.db"}, {"query", "INSERT INTO t VALUES ('first')"}, {"values", json::array()}},
                      [&](Reply reply) { holder.set_value(std::move(reply)); });
    EXPECT_EQ(execute("INSERT INTO t VALUES ('late')").error(), "pool timed out while waiting for an open connection");
  }  // the other process rolls back and leaves; the waiting insert gets the lock
  const Reply first = holder.get_future().get();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(must_select("SELECT v FROM t"), Json::parse(R"([{"v":"first"}])")) << "the timed-out insert never ran";
}

struct RecycleCase {
  const char* name;
  PoolLimits limits;
  bool closed_while_idle;  // by the pool itself, rather than replaced when next used
};

class Recycling : public ServiceTest, public ::testing::WithParamInterface<RecycleCase> {
 protected:
  Recycling() : ServiceTest(GetParam().limits) {}
  // A temporary table lives and dies with its connection, so it shows whether one was replaced.
  bool marker_survives() { return select("SELECT * FROM marker").ok(); }
  // Waits until the connection holding the marker has been replaced. An idle connection is closed
  // by the pool itself, which removes the write-ahead log (any use would reset the idle clock); an
  // old one is replaced when next used.
  bool replaced_within(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::filesystem::path wal = config_dir() / "kelvora.db-wal";
    const bool idle = GetParam().closed_while_idle;
    while (std::chrono::steady_clock::now() < deadline) {
      if (idle ? !std::filesystem::exists(wal) : !marker_survives()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_P(Recycling, ReplacesTheConnectionBetweenTransactionsOnly) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v)");

  must_execute("CREATE TEMP TABLE marker (v)");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(replaced_within(10s)) << "an old or idle connection is replaced";
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(marker_survives());
  EXPECT_EQ(must_select("PRAGMA foreign_keys"), Json::parse(R"([{"foreign_keys":1}])"));
  EXPECT_EQ(must_select("PRAGMA journal_mode"), Json::parse(R"([{"journal_mode":"wal"}])"));

  must_execute("BEGIN");
  must_execute("CREATE TEMP TABLE marker (v)");
  must_execute("INSERT INTO t VALUES ('in transaction')");
  // Nothing can announce that a replacement did not happen: the transaction stays open for twice
  // as long as the replacement above took on this machine.
  std::this_thread::sleep_for(2 * took);
  EXPECT_TRUE(marker_survives()) << "no recycling while a transaction is open";
  const Reply committed = execute("COMMIT");
  ASSERT_TRUE(committed.ok()) << committed.error();
  EXPECT_EQ(must_select("SELECT v FROM t"), Json::parse(R"([{"v":"in transaction"}])"));
}

INSTANTIATE_TEST_SUITE_P(Limits, Recycling,
                         ::testing::Values(RecycleCase{"Idle", PoolLimits{.idle_timeout = 100ms}, true},
                                           RecycleCase{"Lifetime", PoolLimits{.max_lifetime = 100ms}, false}),
                         [](const ::testing::TestParamInfo<RecycleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace sql_bridge::testing
