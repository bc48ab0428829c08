// The connection settings in force after load, and the engine the build links.
#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

struct PragmaCase {
  const char* pragma;
  Json expected;
};

class ConnectionSettings : public ServiceTest, public ::testing::WithParamInterface<PragmaCase> {};

TEST_P(ConnectionSettings, AreInForceAfterLoad) {
  ASSERT_TRUE(load().ok());
  const Json rows = must_select(std::string("PRAGMA ") + GetParam().pragma);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].begin().value(), GetParam().expected) << GetParam().pragma;
}

// SQLite answers journal_mode with text and the other three with integers, which is why `expected`
// is JSON.
INSTANTIATE_TEST_SUITE_P(Table, ConnectionSettings,
                         ::testing::Values(PragmaCase{"journal_mode", "wal"}, PragmaCase{"foreign_keys", 1},
                                           PragmaCase{"synchronous", 1}, PragmaCase{"busy_timeout", 5000}));

TEST_F(ServiceTest, EngineIsRecentEnoughAndHasJson) {
  ASSERT_TRUE(load().ok());
  const Json rows = must_select("SELECT sqlite_version() AS v, json_extract('{\"a\":[1,2]}', '$.a[1]') AS j");
  ASSERT_EQ(rows.size(), 1u);
  int major = 0, minor = 0;
  ASSERT_EQ(std::sscanf(rows[0]["v"].get<std::string>().c_str(), "%d.%d", &major, &minor), 2);
  // The parts are compared as numbers, since as text "3.5" would sort after "3.46". So 3.46 and
  // 4.0 pass, and 3.45 fails.
  EXPECT_TRUE(major > 3 || (major == 3 && minor >= 46)) << rows[0]["v"];
  EXPECT_EQ(rows[0]["j"], 2);
}

}  // namespace
}  // namespace sql_bridge::testing
