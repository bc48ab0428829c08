// Sending never waits for room in the queue, and the program's exit never waits for a statement.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

using namespace std::chrono_literals;

// Never ends on its own; the table it makes first shows, to another connection, that it runs.
constexpr const char* kEndlessQuery =
    "CREATE TABLE started (x); "
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c";
constexpr const char* kInterrupted = "error returned from database: (code: 9) interrupted";

// The answers of statements sent without waiting, in the order they came.
class Answers {
 public:
  Completion record() {
    return [this](Reply reply) {
      std::lock_guard lock(mutex_);
      texts_.push_back(reply.ok() ? "ok" : reply.error());
    };
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> texts_;
};

json statement(const char* query) { return {{"db", "sqlite:kelvora.db"}, {"query", query}, {"values", json::array()}}; }

// Waits, looking from a connection of its own, until the endless statement has begun.
void wait_until_started(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (bool started = false; !started; std::this_thread::sleep_for(5ms)) {
    sqlite3_stmt* probe = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = 'started'", -1, &probe, nullptr) == SQLITE_OK)
      started = sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
  }
  sqlite3_close(db);
}

TEST_F(ServiceTest, SendingPastAFullQueueReturnsAtOnceAndExitInterruptsTheRunningStatement) {
  ASSERT_TRUE(load().ok());
  Answers answers;
  service_->select(statement(kEndlessQuery), answers.record());
  wait_until_started(config_dir() / "kelvora.db");
  for (int i = 0; i < 60; ++i) service_->select(statement("SELECT 1 AS one"), answers.record());
  // Had any send waited for room, the endless statement would have had to end first.
  EXPECT_TRUE(answers.texts().empty()) << "every send returned while the first statement still runs";

  service_->close_all();
  // The waiting ones are failed as the pool closes, before the running one has stopped.
  std::vector<std::string> expected(60, "attempted to acquire a connection on a closed pool");
  expected.push_back(kInterrupted);
  EXPECT_EQ(answers.texts(), expected);
}

class OneSlot : public ServiceTest {
 protected:
  OneSlot() : ServiceTest(PoolLimits{.acquire_timeout = 100ms, .command_queue = 1}) {}
};

TEST_F(OneSlot, StatementsWaitingBehindAFullQueueTimeOutUnrun) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v)");
  Answers answers;
  service_->select(statement(kEndlessQuery), answers.record());
  wait_until_started(config_dir() / "kelvora.db");
  for (int i = 0; i < 3; ++i) service_->execute(statement("INSERT INTO t VALUES (1)"), answers.record());
  const Reply late = execute("INSERT INTO t VALUES (2)");  // answered once its wait is over
  EXPECT_EQ(late.error(), "pool timed out while waiting for an open connection");
  service_->close_all();
  EXPECT_EQ(answers.texts(), (std::vector<std::string>{late.error(), late.error(), late.error(), kInterrupted}));
}

}  // namespace
}  // namespace sql_bridge::testing
