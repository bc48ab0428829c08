// Statements reach no database file but their own, except one the host admits (a backup target).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "service_fixture.hpp"

namespace sql_bridge::testing {
namespace {

namespace fs = std::filesystem;

// SQLite's own texts for a refusal at preparation, at run time (VACUUM INTO's inner ATTACH) and
// of a function.
constexpr const char* kNotAuthorized = "error returned from database: (code: 23) not authorized";
constexpr const char* kDenied = "error returned from database: (code: 23) authorization denied";
constexpr const char* kNoExtensions =
    "error returned from database: (code: 1) not authorized to use function: load_extension";

// Admits one file, as a path picked in a save dialog would be.
class AttachRules : public ServiceTest {
 protected:
  AttachRules() : ServiceTest({}, [this](const std::string& path) { return path == admitted().string(); }) {}
  fs::path admitted() const { return dir_.path() / "picked.klv"; }

  void SetUp() override {
    ASSERT_TRUE(load().ok());
    must_execute("CREATE TABLE products (name TEXT); INSERT INTO products VALUES ('zinc')");
  }
};

TEST_F(AttachRules, RefusesEveryOtherFileDetachAndExtensions) {
  const fs::path outside = dir_.path() / "elsewhere.db";
  std::ofstream(outside) << "";  // an empty file is a valid empty database
  struct Case {
    const char* statement;
    json values;
    const char* error;
  };
  const Case refused[] = {
      {"ATTACH DATABASE ? AS x", {outside.string()}, kNotAuthorized},
      {"ATTACH DATABASE ? AS x", {(dir_.path() / "new.db").string()}, kNotAuthorized},
      {"ATTACH DATABASE ':memory:' AS x", json::array(), kNotAuthorized},
      {"VACUUM INTO ?", {(dir_.path() / "copy.db").string()}, kDenied},
      {"DETACH DATABASE main", json::array(), kNotAuthorized},
      {"SELECT load_extension('libm.so.6')", json::array(), kNoExtensions},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(execute(c.statement, c.values).error(), c.error) << c.statement;
    EXPECT_EQ(select(c.statement, c.values).error(), c.error) << c.statement;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "new.db"));
  EXPECT_FALSE(fs::exists(dir_.path() / "copy.db"));
  EXPECT_EQ(fs::file_size(outside), 0u) << "the outside file is untouched";
}

TEST_F(AttachRules, WritesABackupToTheAdmittedPath) {
  const Reply written = execute("VACUUM INTO ?", {admitted().string()});
  ASSERT_TRUE(written.ok()) << written.error();
  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(admitted().c_str(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(copy, "SELECT count(*) FROM products", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(copy);
}

}  // namespace
}  // namespace sql_bridge::testing
