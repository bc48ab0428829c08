/*
 * Checks what reaches the log: redact() hides values by key name or reduces them to their shape,
 * and the installed sink receives only records at or above its level. The redaction tests work on
 * returned JSON copies and need no sink, while the facade test depends on the process-wide sink
 * state that install() changes.
 */
#include <gtest/gtest.h>

#include "webview_shell/log.hpp"

namespace {

using webview_shell::Json;
namespace log = webview_shell::log;

// Secrets are found by key name inside nested objects and arrays, and their neighbours stay
// readable. A null secret stays null, so the log still shows that no value was given.
TEST(Redact, MasksSecretValuesAtAnyDepth) {
  const Json args = {{"token", "abc.def"},
                     {"db", "sqlite:kelvora.db"},
                     {"user", {{"password", "hunter2"}, {"name", "ada"}, {"pin", "1234"}}},
                     {"items", Json::array({{{"inspectionCode", "998877"}}, {{"note", "x"}}})},
                     {"refreshToken", nullptr}};
  const Json redacted = log::redact(args);
  EXPECT_EQ(redacted["token"], "***");
  EXPECT_EQ(redacted["db"], "sqlite:kelvora.db");
  EXPECT_EQ(redacted["user"]["password"], "***");
  EXPECT_EQ(redacted["user"]["pin"], "***");
  EXPECT_EQ(redacted["user"]["name"], "ada");
  EXPECT_EQ(redacted["items"][0]["inspectionCode"], "***");
  EXPECT_EQ(redacted["items"][1]["note"], "x");
  EXPECT_TRUE(redacted["refreshToken"].is_null());
  // Searching the whole dump also catches a secret that survives somewhere the field checks above
  // do not look.
  const std::string text = redacted.dump();
  for (const char* secret : {"abc.def", "hunter2", "1234", "998877"}) EXPECT_EQ(text.find(secret), std::string::npos);
}

// Key names are split at underscores, hyphens and capitals before matching. "spinner" and
// "shipping" contain "pin" but not as a word, so they stay visible.
TEST(Redact, MatchesWholeWordsOfTheKeyName) {
  const std::pair<const char*, bool> keys[] = {
      {"authToken", true}, {"new_pin", true},   {"refresh_token", true}, {"PIN", true},
      {"pin-code", true},  {"ApiToken", true},  {"barcode", false},      {"spinner", false},
      {"tokenizer", false}, {"shipping", false}, {"postcode", false},
  };
  for (const auto& [key, masked] : keys) {
    const Json redacted = log::redact({{key, "v4lue"}});
    EXPECT_EQ(redacted[key] == "***", masked) << key;
  }
}

// Keys such as "values" and "data" do not name a secret yet may carry one, so only count, types or
// size are printed. "pin 1234" becomes a text of 8 bytes. The query stays, because its
// placeholders keep the values out of it.
TEST(Redact, PrintsOnlyTheShapeOfStatementValuesAndFileContents) {
  const std::string hash = "$2a$10$abcdefghijklmnopqrstuv";
  const Json sql = {{"db", "sqlite:kelvora.db"},
                    {"query", "INSERT INTO users (id, pin) VALUES (?, ?)"},
                    {"values", Json::array({"u1", hash, 3, nullptr})}};
  const Json redacted = log::redact(sql);
  EXPECT_EQ(redacted["values"], "<4 values: string, string, number, null>");
  EXPECT_EQ(redacted["query"], sql["query"]);
  EXPECT_EQ(redacted.dump().find(hash), std::string::npos);

  EXPECT_EQ(log::redact({{"path", "/x"}, {"data", "pin 1234"}})["data"], "<text of 8 bytes>");
  EXPECT_EQ(log::redact({{"data", Json::array({1, 2, 3})}})["data"], "<3 values: number, number, number>");
}

TEST(Facade, DeliversOnlyAtOrAboveTheSinkLevel) {
  EXPECT_FALSE(log::enabled(log::Level::error));  // nothing installed yet
  std::vector<std::string> seen;
  // With the level at warn, error passes and info is dropped, both in enabled() and through the
  // macro.
  log::install(log::Level::warn, [&](const log::Record& r) { seen.emplace_back(r.message); });
  EXPECT_TRUE(log::enabled(log::Level::error));
  EXPECT_FALSE(log::enabled(log::Level::info));
  KELVORA_LOG(log::Level::error, "t", "bad");
  KELVORA_LOG(log::Level::info, "t", "chatter");
  EXPECT_EQ(seen, std::vector<std::string>{"bad"});
}

}  // namespace
