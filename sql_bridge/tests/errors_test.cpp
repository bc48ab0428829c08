// The error texts callers match on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "lock_holder.hpp"
#include "service_cases.hpp"
#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

// Checks the exact error text that comes back through the service for failing statements, unloaded
// or closed databases and a lock held by another process. This fixture loads the default database
// and runs the setup text of the `errors` table, so its tests start from the same `sales` content;
// the tests on plain ServiceTest load what they need themselves.
class DatabaseErrors : public ServiceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load().ok());
    must_execute(table_setup("errors"));
  }
};

// The "errors" table of service_cases.json.
class StatementErrors : public DatabaseErrors, public ::testing::WithParamInterface<TableCase> {};

// Every case goes through both execute and select, which must fail with the same text. The count
// of 1 at the end is the row from the setup, so neither attempt may have added or removed one.
TEST_P(StatementErrors, CarryTheExtendedCodeAndSqlitesMessage) {
  const json& c = GetParam().value;
  const Reply executed = execute(c.at("statement"), c.at("values"));
  ASSERT_FALSE(executed.ok()) << c.dump();
  EXPECT_EQ(executed.error(), c.at("error"));
  const Reply selected = select(c.at("statement"), c.at("values"));
  ASSERT_FALSE(selected.ok()) << c.dump();
  EXPECT_EQ(selected.error(), c.at("error"));
  // A failure leaves no state behind.
  EXPECT_EQ(must_select("SELECT count(*) AS n FROM sales"), Json::parse(R"([{"n":1}])"));
}

INSTANTIATE_TEST_SUITE_P(Table, StatementErrors, ::testing::ValuesIn(table_cases("errors")));

// The text opens no transaction, so each statement commits by itself: `s9` stays although the
// second statement fails, and `s10` is never reached. `s1` comes from the setup.
TEST_F(DatabaseErrors, AFailedStatementOfATextStopsTheRest) {
  const Reply reply = execute("INSERT INTO sales VALUES ('s9', 'TXN-9', 1); INSERT INTO nowhere VALUES (1); "
                              "INSERT INTO sales VALUES ('s10', 'TXN-10', 1)");
  EXPECT_EQ(reply.error(), "error returned from database: (code: 1) no such table: nowhere");
  EXPECT_EQ(must_select("SELECT id FROM sales ORDER BY id").dump(), R"([{"id":"s1"},{"id":"s9"}])");
}

TEST_F(ServiceTest, UnloadedDatabasesAreNamedAsSent) {
  EXPECT_EQ(select("SELECT 1", json::array(), "sqlite:never.db").error(), "database sqlite:never.db not loaded");
  EXPECT_EQ(execute("SELECT 1", json::array(), "sqlite:never.db").error(), "database sqlite:never.db not loaded");
  EXPECT_EQ(close({{"db", "sqlite:never.db"}}).error(), "database sqlite:never.db not loaded");
  ASSERT_TRUE(load("sqlite:./kelvora.db").ok());
  // The registry is keyed by the URL as sent, not by the file it resolves to.
  EXPECT_EQ(select("SELECT 1").error(), "database sqlite:kelvora.db not loaded");
}

TEST_F(ServiceTest, ClosedPoolRefusesUntilLoadedAgain) {
  EXPECT_EQ(close().value(), true) << "closing nothing succeeds";
  ASSERT_TRUE(load().ok());
  ASSERT_TRUE(load("sqlite:other.db").ok());
  must_execute("CREATE TABLE t (v)");

  // Closing leaves the pool in the registry. That is why the statements below get the closed-pool
  // text instead of "not loaded", and why a second close still finds it.
  EXPECT_EQ(close({{"db", "sqlite:kelvora.db"}}).value(), true);
  EXPECT_EQ(execute("INSERT INTO t VALUES (1)").error(), "attempted to acquire a connection on a closed pool");
  EXPECT_EQ(select("SELECT 1").error(), "attempted to acquire a connection on a closed pool");
  EXPECT_TRUE(select("SELECT 1", json::array(), "sqlite:other.db").ok()) << "other pools stay open";
  EXPECT_EQ(close({{"db", "sqlite:kelvora.db"}}).value(), true) << "closing twice succeeds";

  // Puts a fresh pool under the same URL; table `t` is in the file, so the insert works without
  // creating it again.
  ASSERT_TRUE(load().ok());
  EXPECT_TRUE(execute("INSERT INTO t VALUES (1)").ok());

  // Without a `db` argument close goes through every registered URL, here both the reloaded
  // database and `other.db`.
  EXPECT_EQ(close().value(), true);
  EXPECT_EQ(select("SELECT 1", json::array(), "sqlite:other.db").error(),
            "attempted to acquire a connection on a closed pool");
}


TEST_F(ServiceTest, WriteAgainstAnotherProcessesLockFailsAfterTheBusyTimeout) {
  ASSERT_TRUE(load().ok());
  // Must come before the LockHolder, whose script inserts a row of its own into `t`.
  must_execute("CREATE TABLE t (v TEXT)");
  {
    LockHolder other(config_dir() / "kelvora.db");
    // False when the sqlite3 shell could not be started or never reported the lock; the insert
    // below would then meet no lock at all.
    ASSERT_TRUE(other.holding());
    const auto started = std::chrono::steady_clock::now();
    const Reply reply = execute("INSERT INTO t VALUES ('ours')");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reply.error(), "error returned from database: (code: 5) database is locked");
    // The bound sits a second below the timeout to leave some slack, yet still tells a real wait
    // from an immediate failure.
    EXPECT_GE(waited, std::chrono::seconds(4)) << "the busy timeout is 5 s";
    EXPECT_TRUE(select("SELECT count(*) FROM t").ok()) << "readers are not blocked by the writer";
  }
  EXPECT_TRUE(execute("INSERT INTO t VALUES ('ours')").ok()) << "the lock is gone with the other process";
}

}  // namespace
}  // namespace sql_bridge::testing
