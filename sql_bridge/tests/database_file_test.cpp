// Which URLs load opens, where the file lands, and the texts of the refusals.
#include <gtest/gtest.h>

#include "service_cases.hpp"
#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

// The "urls" table of service_cases.json.
class UrlRules : public ServiceTest, public ::testing::WithParamInterface<TableCase> {};

// Each table row is one test. A row with an `error` key expects a refusal with exactly that text;
// otherwise the reply must echo the URL as sent and `file` gives the expected path relative to the
// config directory.
TEST_P(UrlRules, OpensInsideTheConfigDirectoryOrRefuses) {
  const json& c = GetParam().value;
  const std::string url = c.at("url");
  const Reply reply = load(url);
  if (!c.contains("error")) {
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value(), url);
    EXPECT_TRUE(std::filesystem::is_regular_file(config_dir() / c.at("file").get<std::string>()));
  } else {
    ASSERT_FALSE(reply.ok()) << url;
    EXPECT_EQ(reply.error(), c.at("error"));
    // Holds only because this load is the first thing the test does: the URL has to be judged
    // before any directory is made.
    EXPECT_FALSE(std::filesystem::exists(config_dir())) << "a refused URL must create nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, UrlRules, ::testing::ValuesIn(table_cases("urls")));

TEST_F(ServiceTest, LoadCreatesMissingDirectoriesAndKeepsExistingData) {
  ASSERT_FALSE(std::filesystem::exists(config_dir()));
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE kept (v TEXT)");
  must_execute("INSERT INTO kept VALUES ('still here')");

  // Loading the same URL again opens a second pool and swaps it in for the first, so the row can
  // only come back from the file on disk.
  const Reply again = load();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), "sqlite:kelvora.db");
  EXPECT_EQ(must_select("SELECT v FROM kept"), Json::parse(R"([{"v":"still here"}])"));
}

TEST_F(ServiceTest, RefusedLoadKeepsTheEarlierPool) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v)");
  // A refused URL makes load return before it touches the registry, so the pool opened above still
  // serves the next insert.
  ASSERT_FALSE(load("sqlite:../kelvora.db").ok());
  EXPECT_TRUE(execute("INSERT INTO t VALUES (1)").ok());
}

// No database is loaded here. The arguments are checked before the pool is looked up, so
// `sqlite:x.db` yields the missing `values` text and not the "not loaded" one.
TEST(ServiceArguments, MissingArgumentsAreRefusedWithoutReachingTheDatabase) {
  TempDir dir;
  SqlService service(dir.path());
  EXPECT_EQ(call(service, &SqlService::load, json::object()).error(),
            "invalid args `db` for command `load`: command load missing required key db");
  EXPECT_EQ(call(service, &SqlService::select, {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}}).error(),
            "invalid args `values` for command `select`: command select missing required key values");
  EXPECT_EQ(call(service, &SqlService::execute, {{"db", 5}, {"query", "SELECT 1"}, {"values", json::array()}}).error(),
            "invalid args `db` for command `execute`: invalid type: integer `5`, expected a string");
}

TEST(ConfigDirectoryFaults, FailTheLoadWithTheirTexts) {
  SqlService unknown("");
  EXPECT_EQ(call(unknown, &SqlService::load, {{"db", "sqlite:kelvora.db"}}).error(), "No App config path was found!");

  TempDir dir;
  const std::filesystem::path blocked = dir.path() / "not-a-directory";
  // A plain file stands where a parent directory is needed, so creating the directory below it
  // fails whatever rights the test runs with.
  std::fclose(std::fopen(blocked.c_str(), "w"));
  SqlService unmakeable(blocked / "com.brantwell.kelvora");
  EXPECT_EQ(call(unmakeable, &SqlService::load, {{"db", "sqlite:kelvora.db"}}).error(), "Couldn't create app config dir");
}

}  // namespace
}  // namespace sql_bridge::testing
