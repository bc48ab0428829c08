// How parameters bind, how stored values decode, and the shapes of the two results.
#include <gtest/gtest.h>

#include "service_cases.hpp"
#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

class Values : public ServiceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load().ok());
    must_execute(table_setup("binding"));
  }
};

// Integer or real, as SQLite stored it (the parsed table has signed and unsigned integers alike).
std::string number_kind(const json& value) {
  if (value.is_number_float()) return "real";
  if (value.is_number_integer()) return "integer";
  return value.type_name();
}

// The tables of service_cases.json ("binding", "decoding").
class Binding : public Values, public ::testing::WithParamInterface<TableCase> {};

TEST_P(Binding, LandsWithTheColumnsAffinity) {
  const json& c = GetParam().value;
  const std::string column = c.at("column");
  must_execute("INSERT INTO t (" + column + ") VALUES (?)", json::array({c.at("parameter")}));
  const Json rows = must_select("SELECT " + column + " AS v, typeof(" + column + ") AS s FROM t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["v"], c.at("stored")) << c.dump();
  EXPECT_EQ(number_kind(rows[0]["v"]), number_kind(c.at("stored"))) << c.dump();
  EXPECT_EQ(rows[0]["s"], c.at("storage")) << c.dump();
}

INSTANTIATE_TEST_SUITE_P(Table, Binding, ::testing::ValuesIn(table_cases("binding")));

class Decoding : public Values, public ::testing::WithParamInterface<TableCase> {};

TEST_P(Decoding, FollowsTheStorageClass) {
  const json& c = GetParam().value;
  EXPECT_EQ(must_select(c.at("select")).dump(), c.at("rows").get<std::string>()) << c.at("select");
}

INSTANTIATE_TEST_SUITE_P(Table, Decoding, ::testing::ValuesIn(table_cases("decoding")));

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
