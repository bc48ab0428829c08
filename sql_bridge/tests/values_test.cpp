// How parameters bind, how stored values decode, and the shapes of the two results.
#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

class Values : public ServiceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load().ok());
    must_execute("CREATE TABLE t (i INTEGER, r REAL, x TEXT, n NUMERIC, a)");
  }
};

struct BindCase {
  const char* column;
  json parameter;
  Json stored;          // as select returns it
  const char* storage;  // typeof() of the stored value
};

class Binding : public Values, public ::testing::WithParamInterface<BindCase> {};

TEST_P(Binding, LandsWithTheColumnsAffinity) {
  const BindCase& c = GetParam();
  must_execute(std::string("INSERT INTO t (") + c.column + ") VALUES (?)", json::array({c.parameter}));
  const Json rows = must_select(std::string("SELECT ") + c.column + " AS v, typeof(" + c.column + ") AS s FROM t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"], c.stored) << c.column << " <- " << c.parameter.dump();
  EXPECT_EQ(rows[0]["v"].type(), c.stored.type()) << c.column << " <- " << c.parameter.dump();
  EXPECT_EQ(rows[0]["s"], c.storage) << c.column << " <- " << c.parameter.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Binding,
    ::testing::Values(
        BindCase{"i", 5, 5, "integer"}, BindCase{"i", 0, 0, "integer"}, BindCase{"i", 5.5, 5.5, "real"},
        BindCase{"i", true, "true", "text"}, BindCase{"i", false, "false", "text"},
        BindCase{"i", "7", 7, "integer"},
        // Numbers bind as REAL, so integers past 2^53 round on the way in.
        BindCase{"i", 9007199254740993LL, 9007199254740992LL, "integer"},
        BindCase{"x", 42, "42.0", "text"}, BindCase{"x", 12.5, "12.5", "text"}, BindCase{"x", "abc", "abc", "text"},
        BindCase{"x", "", "", "text"}, BindCase{"x", true, "true", "text"},
        BindCase{"x", json::array({1, "a"}), R"([1,"a"])", "text"},
        BindCase{"x", json{{"k", json::array({true, nullptr})}}, R"({"k":[true,null]})", "text"},
        BindCase{"r", 5, 5.0, "real"}, BindCase{"r", 3.0, 3.0, "real"}, BindCase{"a", 5, 5.0, "real"},
        BindCase{"n", 5, 5, "integer"}, BindCase{"a", nullptr, nullptr, "null"}, BindCase{"x", nullptr, nullptr, "null"}));

struct DecodeCase {
  const char* select;
  const char* rows;  // the exact JSON text of the result
};

class Decoding : public Values, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decoding, FollowsTheStorageClass) {
  EXPECT_EQ(must_select(GetParam().select).dump(), GetParam().rows) << GetParam().select;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decoding,
    ::testing::Values(DecodeCase{"SELECT NULL AS v", R"([{"v":null}])"},
                      DecodeCase{"SELECT 9223372036854775807 AS v", R"([{"v":9223372036854775807}])"},
                      DecodeCase{"SELECT -9007199254740993 AS v", R"([{"v":-9007199254740993}])"},
                      DecodeCase{"SELECT 1e999 AS p, -1e999 AS m", R"([{"p":null,"m":null}])"},
                      DecodeCase{"SELECT x'0102FF' AS v", R"([{"v":[1,2,255]}])"},
                      DecodeCase{"SELECT x'' AS v", R"([{"v":[]}])"},
                      DecodeCase{"SELECT CAST(x'C328' AS TEXT) AS bad, 'Ünï €' AS good", R"([{"bad":null,"good":"Ünï €"}])"},
                      DecodeCase{"SELECT 1 AS a, 2 AS a", R"([{"a":2}])"},
                      DecodeCase{"SELECT 1 AS z, 2 AS a, 3 AS z, 4 AS m", R"([{"z":3,"a":2,"m":4}])"},
                      DecodeCase{"SELECT 1 AS v UNION ALL SELECT 2 UNION ALL SELECT 3", R"([{"v":1},{"v":2},{"v":3}])"},
                      DecodeCase{"SELECT 1 AS v WHERE 0", "[]"}));

TEST_F(Values, ExecuteReportsChangedRowsAndTheLastRowId) {
  EXPECT_EQ(execute("INSERT INTO t (i) VALUES (?), (?)", json::array({1, 2})).value(), Json::parse("[2,2]"));
  EXPECT_EQ(execute("UPDATE t SET x = 'y' WHERE i = ?", json::array({2})).value(), Json::parse("[1,2]"));
  // Statements that change nothing report 0 and leave the row id alone.
  EXPECT_EQ(execute("UPDATE t SET x = 'y' WHERE i = ?", json::array({99})).value(), Json::parse("[0,2]"));
  EXPECT_EQ(execute("CREATE TABLE u (v)").value(), Json::parse("[0,2]"));
  EXPECT_EQ(execute("BEGIN").value(), Json::parse("[0,2]"));
  EXPECT_EQ(execute("COMMIT").value(), Json::parse("[0,2]"));
}

TEST_F(Values, SwitchesBoundAsNumbersCompareNumerically) {
  must_execute("INSERT INTO t (i) VALUES (0), (1), (0)");
  EXPECT_EQ(must_select("SELECT count(*) AS c FROM t WHERE i = ?", json::array({0})), Json::parse(R"([{"c":2}])"));
}

TEST_F(Values, EveryStatementOfATextRunsAndTakesTheParametersInOrder) {
  const Reply reply = execute("CREATE TABLE m (v); INSERT INTO m VALUES (?); INSERT INTO m VALUES (?), (?);",
                              json::array({"a", "b", "c"}));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply.value(), Json::parse("[3,3]"));
  EXPECT_EQ(must_select("SELECT v FROM m ORDER BY rowid").dump(), R"([{"v":"a"},{"v":"b"},{"v":"c"}])");
}

TEST_F(Values, RepeatedStatementsDoNotKeepOldParameters) {
  // The statement cache hands back the same prepared statement; a shorter parameter list must
  // leave the remaining placeholders NULL, not the previous call's values.
  must_execute("INSERT INTO t (i, x) VALUES (?, ?)", json::array({1, "first"}));
  must_execute("INSERT INTO t (i, x) VALUES (?, ?)", json::array({2}));
  EXPECT_EQ(must_select("SELECT i, x FROM t ORDER BY i").dump(), R"([{"i":1,"x":"first"},{"i":2,"x":null}])");
}

}  // namespace
}  // namespace sql_bridge::testing
