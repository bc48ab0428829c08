// The one-connection pool: arrival order, bounded queues, the wait limit and recycling.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

using namespace std::chrono_literals;

// Counts to three million: long enough to hold the connection for a good fraction of a second.
constexpr const char* kSlowQuery =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) AS n FROM c";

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
  std::promise<Reply> slow;
  service_->select({{"db", "sqlite:kelvora.db"}, {"query", kSlowQuery}, {"values", json::array()}},
                   [&](Reply reply) { slow.set_value(std::move(reply)); });
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(execute("INSERT INTO t VALUES (1)").error(), "pool timed out while waiting for an open connection");
  const Reply finished = slow.get_future().get();
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(must_select("SELECT count(*) AS n FROM t"), Json::parse(R"([{"n":0}])")) << "the timed-out insert never ran";
}

struct RecycleCase {
  const char* name;
  PoolLimits limits;
};

class Recycling : public ServiceTest, public ::testing::WithParamInterface<RecycleCase> {
 protected:
  Recycling() : ServiceTest(GetParam().limits) {}
  // A temporary table lives and dies with its connection, so it shows whether one was replaced.
  bool marker_survives() { return select("SELECT * FROM marker").ok(); }
};

TEST_P(Recycling, ReplacesTheConnectionBetweenTransactionsOnly) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v)");

  must_execute("CREATE TEMP TABLE marker (v)");
  std::this_thread::sleep_for(400ms);
  EXPECT_FALSE(marker_survives()) << "an old or idle connection is replaced";
  EXPECT_EQ(must_select("PRAGMA foreign_keys"), Json::parse(R"([{"foreign_keys":1}])"));
  EXPECT_EQ(must_select("PRAGMA journal_mode"), Json::parse(R"([{"journal_mode":"wal"}])"));

  must_execute("BEGIN");
  must_execute("CREATE TEMP TABLE marker (v)");
  must_execute("INSERT INTO t VALUES ('in transaction')");
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(marker_survives()) << "no recycling while a transaction is open";
  const Reply committed = execute("COMMIT");
  ASSERT_TRUE(committed.ok()) << committed.error();
  EXPECT_EQ(must_select("SELECT v FROM t"), Json::parse(R"([{"v":"in transaction"}])"));
}

INSTANTIATE_TEST_SUITE_P(Limits, Recycling,
                         ::testing::Values(RecycleCase{"Idle", PoolLimits{.idle_timeout = 100ms}},
                                           RecycleCase{"Lifetime", PoolLimits{.max_lifetime = 100ms}}),
                         [](const ::testing::TestParamInfo<RecycleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace sql_bridge::testing
