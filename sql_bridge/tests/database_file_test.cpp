// Which URLs load opens, where the file lands, and the texts of the refusals.
#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

struct UrlCase {
  const char* url;
  const char* file;   // created below the configuration directory, or null when refused
  const char* error;  // the refusal text, or null when accepted
};

class UrlRules : public ServiceTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(UrlRules, OpensInsideTheConfigDirectoryOrRefuses) {
  const UrlCase& c = GetParam();
  const Reply reply = load(c.url);
  if (c.error == nullptr) {
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply.value(), c.url);
    EXPECT_TRUE(std::filesystem::is_regular_file(config_dir() / c.file));
  } else {
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
    EXPECT_FALSE(std::filesystem::exists(config_dir())) << "a refused URL must create nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlRules,
    ::testing::Values(UrlCase{"sqlite:kelvora.db", "kelvora.db", nullptr},
                      UrlCase{"sqlite:old/../kelvora.db", "kelvora.db", nullptr},
                      UrlCase{"file:kelvora.db", nullptr, "invalid connection url: file:kelvora.db"},
                      UrlCase{"kelvora.db", nullptr, "invalid connection url: kelvora.db"},
                      UrlCase{"postgres:kelvora.db", nullptr, "invalid connection url: postgres:kelvora.db"},
                      UrlCase{"sqlite:/tmp/elsewhere.db", nullptr, "invalid connection url: sqlite:/tmp/elsewhere.db"},
                      UrlCase{"sqlite://kelvora.db", nullptr, "invalid connection url: sqlite://kelvora.db"},
                      UrlCase{"sqlite:../kelvora.db", nullptr, "invalid connection url: sqlite:../kelvora.db"},
                      UrlCase{"sqlite:a/../../kelvora.db", nullptr, "invalid connection url: sqlite:a/../../kelvora.db"},
                      UrlCase{"sqlite:", nullptr, "invalid connection url: sqlite:"}));

TEST_F(ServiceTest, LoadCreatesMissingDirectoriesAndKeepsExistingData) {
  ASSERT_FALSE(std::filesystem::exists(config_dir()));
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE kept (v TEXT)");
  must_execute("INSERT INTO kept VALUES ('still here')");

  const Reply again = load();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), "sqlite:kelvora.db");
  EXPECT_EQ(must_select("SELECT v FROM kept"), Json::parse(R"([{"v":"still here"}])"));
}

TEST_F(ServiceTest, RefusedLoadKeepsTheEarlierPool) {
  ASSERT_TRUE(load().ok());
  must_execute("CREATE TABLE t (v)");
  ASSERT_FALSE(load("sqlite:../kelvora.db").ok());
  EXPECT_TRUE(execute("INSERT INTO t VALUES (1)").ok());
}

TEST(ServiceArguments, MissingArgumentsAreRefusedWithoutReachingTheDatabase) {
  TempDir dir;
  SqlService service(dir.path());
  EXPECT_EQ(call(service, &SqlService::load, json::object()).error(), "invalid argument `db`: expected a string");
  EXPECT_EQ(call(service, &SqlService::select, {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}}).error(),
            "invalid argument `values`: expected an array");
}

TEST(ConfigDirectoryFaults, FailTheLoadWithTheirTexts) {
  SqlService unknown("");
  EXPECT_EQ(call(unknown, &SqlService::load, {{"db", "sqlite:kelvora.db"}}).error(), "No App config path was found!");

  TempDir dir;
  const std::filesystem::path blocked = dir.path() / "not-a-directory";
  std::fclose(std::fopen(blocked.c_str(), "w"));
  SqlService unmakeable(blocked / "com.brantwell.kelvora");
  EXPECT_EQ(call(unmakeable, &SqlService::load, {{"db", "sqlite:kelvora.db"}}).error(), "Couldn't create app config dir");
}

}  // namespace
}  // namespace sql_bridge::testing
