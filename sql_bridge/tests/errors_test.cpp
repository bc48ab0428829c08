// The error texts callers match on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "lock_holder.hpp"
#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

class DatabaseErrors : public ServiceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load().ok());
    must_execute(
        "CREATE TABLE sales (id TEXT PRIMARY KEY, transaction_number TEXT UNIQUE, total REAL NOT NULL);"
        "CREATE TABLE sale_items (id INTEGER PRIMARY KEY, sale_id TEXT NOT NULL REFERENCES sales(id));"
        "INSERT INTO sales VALUES ('s1', 'TXN-1', 10);"
        "INSERT INTO sale_items VALUES (1, 's1');");
  }
};

struct ErrorCase {
  const char* statement;
  json values;
  const char* error;
};

class StatementErrors : public DatabaseErrors, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(StatementErrors, CarryTheExtendedCodeAndSqlitesMessage) {
  const ErrorCase& c = GetParam();
  const Reply executed = execute(c.statement, c.values);
  ASSERT_FALSE(executed.ok()) << c.statement;
  EXPECT_EQ(executed.error(), c.error);
  const Reply selected = select(c.statement, c.values);
  ASSERT_FALSE(selected.ok()) << c.statement;
  EXPECT_EQ(selected.error(), c.error);
  // A failure leaves no state behind.
  EXPECT_EQ(must_select("SELECT count(*) AS n FROM sales"), Json::parse(R"([{"n":1}])"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatementErrors,
    ::testing::Values(
        ErrorCase{"INSERT INTO sales VALUES (?, ?, ?)", json::array({"s2", "TXN-1", 5}),
                  "error returned from database: (code: 2067) UNIQUE constraint failed: sales.transaction_number"},
        ErrorCase{"INSERT INTO sales VALUES (?, ?, ?)", json::array({"s2", "TXN-2", nullptr}),
                  "error returned from database: (code: 1299) NOT NULL constraint failed: sales.total"},
        ErrorCase{"INSERT INTO sale_items (sale_id) VALUES (?)", json::array({"nope"}),
                  "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
        ErrorCase{"DELETE FROM sales WHERE id = ?", json::array({"s1"}),
                  "error returned from database: (code: 787) FOREIGN KEY constraint failed"},
        ErrorCase{"INSERT INTO sales VALUES (?, ?, ?)", json::array({"s1", "TXN-3", 5}),
                  "error returned from database: (code: 1555) UNIQUE constraint failed: sales.id"},
        ErrorCase{"INSERT INTO sale_items VALUES (?, ?)", json::array({1, "s1"}),
                  "error returned from database: (code: 1555) UNIQUE constraint failed: sale_items.id"},
        ErrorCase{"SELECT * FROM nowhere", json::array(), "error returned from database: (code: 1) no such table: nowhere"},
        ErrorCase{"SELECT missing FROM sales", json::array(), "error returned from database: (code: 1) no such column: missing"},
        ErrorCase{"SELEC 1", json::array(), "error returned from database: (code: 1) near \"SELEC\": syntax error"}));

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

  EXPECT_EQ(close({{"db", "sqlite:kelvora.db"}}).value(), true);
  EXPECT_EQ(execute("INSERT INTO t VALUES (1)").error(), "attempted to acquire a connection on a closed pool");
  EXPECT_EQ(select("SELECT 1").error(), "attempted to acquire a connection on a closed pool");
  EXPECT_TRUE(select("SELECT 1", json::array(), "sqlite:other.db").ok()) << "other pools stay open";
  EXPECT_EQ(close({{"db", "sqlite:kelvora.db"}}).value(), true) << "closing twice succeeds";

  ASSERT_TRUE(load().ok());
  EXPECT_TRUE(execute("INSERT INTO t VALUES (1)").ok());

  EXPECT_EQ(close().value(), true);
  EXPECT_EQ(select("SELECT 1", json::array(), "sqlite:other.db").error(),
            "attempted to acquire a connection on a closed pool");
}


TEST_F(ServiceTest, WriteAgainstAnotherProcessesLockFailsAfterTheBusyTimeout) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v TEXT)");
  {
    LockHolder other(config_dir() / "kelvora.db");
    ASSERT_TRUE(other.holding());
    const auto started = std::chrono::steady_clock::now();
    const Reply reply = execute("INSERT INTO t VALUES ('ours')");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(reply.error(), "error returned from database: (code: 5) database is locked");
    EXPECT_GE(waited, std::chrono::seconds(4)) << "the busy timeout is 5 s";
    EXPECT_TRUE(select("SELECT count(*) FROM t").ok()) << "readers are not blocked by the writer";
  }
  EXPECT_TRUE(execute("INSERT INTO t VALUES ('ours')").ok()) << "the lock is gone with the other process";
}

}  // namespace
}  // namespace sql_bridge::testing
