// A service over a fresh temporary configuration directory, with blocking helpers for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include "sql_bridge/sql_service.hpp"

namespace sql_bridge::testing {

using nlohmann::json;

// Each instance owns a directory of its own and deletes it with its contents at the end, so no
// test meets a database left by another.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string rather
    // than a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "sql_bridge_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Waits for one command's completion.
template <class Command>
Reply call(SqlService& service, Command command, json args) {
  // The completion captures this local promise by reference, so the function must not return
  // before it has run; get() blocks until then. A command that never answers hangs the test.
  std::promise<Reply> answered;
  (service.*command)(std::move(args), [&](Reply reply) { answered.set_value(std::move(reply)); });
  return answered.get_future().get();
}

class ServiceTest : public ::testing::Test {
 protected:
  explicit ServiceTest(PoolLimits limits = {}, AttachPermission may_attach = {})
      : service_(std::make_unique<SqlService>(config_dir(), limits, std::move(may_attach))) {}

  std::filesystem::path config_dir() const { return dir_.path() / "com.brantwell.kelvora"; }

  Reply load(const std::string& url = "sqlite:kelvora.db") { return call(*service_, &SqlService::load, {{"db", url}}); }
  Reply execute(const std::string& query, json values = json::array(), const std::string& url = "sqlite:kelvora.db") {
    return call(*service_, &SqlService::execute, {{"db", url}, {"query", query}, {"values", std::move(values)}});
  }
  Reply select(const std::string& query, json values = json::array(), const std::string& url = "sqlite:kelvora.db") {
    return call(*service_, &SqlService::select, {{"db", url}, {"query", query}, {"values", std::move(values)}});
  }
  Reply close(json args = json::object()) { return call(*service_, &SqlService::close, std::move(args)); }

  // Runs a statement that must succeed.
  void must_execute(const std::string& query, json values = json::array()) {
    const Reply reply = execute(query, std::move(values));
    ASSERT_TRUE(reply.ok()) << query << ": " << reply.error();
  }
  Json must_select(const std::string& query, json values = json::array()) {
    Reply reply = select(query, std::move(values));
    // ASSERT needs a void function, so a failure is only recorded here and null is returned. Null
    // has size 0, so a caller's check for one row fails as well.
    EXPECT_TRUE(reply.ok()) << query << ": " << (reply.ok() ? "" : reply.error());
    return reply.ok() ? std::move(reply).value() : Json();
  }

  // The order of these two matters: config_dir() reads dir_ while service_ is being built, and on
  // the way out the service is destroyed before its directory is deleted.
  TempDir dir_;
  std::unique_ptr<SqlService> service_;
};

}  // namespace sql_bridge::testing
