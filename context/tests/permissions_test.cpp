/*
 * Pins the standard grant table from two sides: one test walks the stored grants and counts them
 * per service, and a parameterised test asks allows() about single calls. A call passes when
 * command, window and origin all fit a grant; anything without an entry is refused. The remaining
 * tests fix the refusal text and the wildcard rules for labels.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "context/permissions.hpp"
#include "context/wildcard.hpp"

namespace {

using context::Caller;
using context::ExecutionContext;
using context::PermissionTable;

TEST(PermissionTable, HoldsTheGrantedCommandsPerService) {
  const auto& table = PermissionTable::standard();
  EXPECT_EQ(table.manifests().size(), 18u);
  // The per-service numbers below add up to the same 132, so a new grant means changing both
  // places.
  EXPECT_EQ(table.grant_count(), 132u);

  const std::map<std::string, int> expected_per_service = {
      {"app", 8},  {"dialog", 2},    {"event", 4},   {"fs", 24},    {"image", 5},   {"menu", 22},
      {"path", 8}, {"process", 1},   {"resources", 1}, {"shell", 1}, {"sql", 4},     {"tray", 12},
      {"updater", 4}, {"webview", 4}, {"window", 32}};
  std::map<std::string, int> counted;
  for (const std::string& id : table.command_ids()) {
    ASSERT_EQ(id.rfind("plugin:", 0), 0u) << id;
    const auto bar = id.find('|');
    ASSERT_NE(bar, std::string::npos) << id;
    // The prefix "plugin:" is 7 characters long. In plugin:sql|select the bar is at index 10, so
    // substr(7, 3) gives sql.
    ++counted[id.substr(7, bar - 7)];
    // Every grant is one local entry for window `main` with no webview restriction.
    const auto* entries = table.find(id);
    // A hard assertion, because the checks after it index entry 0.
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].context, ExecutionContext::local);
    EXPECT_EQ((*entries)[0].windows, std::vector<std::string_view>{"main"});
    EXPECT_TRUE((*entries)[0].webviews.empty());
  }
  // Comparing whole maps also catches a service that is missing and one that is not expected.
  EXPECT_EQ(counted, expected_per_service);
}

struct Case {
  const char* command;
  const char* window;
  ExecutionContext context;
  bool allowed;
};

// The quotes make a trailing blank visible in the failure output, as in the case
// "plugin:sql|select ".
void PrintTo(const Case& c, std::ostream* out) {
  *out << "\"" << c.command << "\" from " << c.window << (c.context == ExecutionContext::remote ? " (remote)" : "");
}


class PermissionCheck : public ::testing::TestWithParam<Case> {};

TEST_P(PermissionCheck, DecidesByCommandWindowAndOrigin) {
  const Case& c = GetParam();
  EXPECT_EQ(PermissionTable::standard().allows(c.command, Caller{c.window, c.context}), c.allowed) << c.command;
}

// The refusals include near misses: minimize is granted but unminimize is not, and different
// letter case or a trailing space makes another command. The granted sql select is repeated from
// another window and from a remote origin to show that each condition refuses on its own.
INSTANTIATE_TEST_SUITE_P(
    Grants, PermissionCheck,
    ::testing::Values(
        Case{"plugin:sql|select", "main", ExecutionContext::local, true},
        Case{"plugin:sql|select", "print", ExecutionContext::local, false},
        Case{"plugin:sql|select", "main", ExecutionContext::remote, false},
        Case{"plugin:window|minimize", "main", ExecutionContext::local, true},
        Case{"plugin:window|start_dragging", "main", ExecutionContext::local, true},
        Case{"plugin:window|set_focus", "main", ExecutionContext::local, false},
        Case{"plugin:window|unminimize", "main", ExecutionContext::local, false},
        Case{"plugin:window|create", "main", ExecutionContext::local, false},
        Case{"plugin:fs|read_file", "main", ExecutionContext::local, true},
        Case{"plugin:fs|size", "main", ExecutionContext::local, false},
        Case{"plugin:os|platform", "main", ExecutionContext::local, false},
        Case{"plugin:shell|open", "main", ExecutionContext::local, true},
        Case{"plugin:shell|execute", "main", ExecutionContext::local, false},
        Case{"plugin:shell|spawn", "main", ExecutionContext::local, false},
        Case{"plugin:dialog|message", "main", ExecutionContext::local, false},
        Case{"plugin:dialog|confirm", "main", ExecutionContext::local, false},
        Case{"plugin:process|restart", "main", ExecutionContext::local, true},
        Case{"plugin:process|exit", "main", ExecutionContext::local, false},
        Case{"plugin:tray|new", "main", ExecutionContext::local, true},
        Case{"plugin:updater|check", "main", ExecutionContext::local, true},
        Case{"plugin:webview|print", "main", ExecutionContext::local, false},
        Case{"plugin:log|log", "main", ExecutionContext::local, false},
        Case{"plugin:app|app_hide", "main", ExecutionContext::local, false},
        Case{"plugin:SQL|select", "main", ExecutionContext::local, false},
        Case{"plugin:sql|select ", "main", ExecutionContext::local, false},
        Case{"set_nav_bar_light", "main", ExecutionContext::local, false}));

TEST(PermissionTable, RefusalText) {
  EXPECT_EQ(context::not_allowed_message("plugin:window|set_focus"),
            "Command plugin:window|set_focus not allowed by ACL");
}

// A pattern must cover the whole label. For print-* and print-1 the star first tries to match
// nothing, which leaves the 1 over, then takes the 1 and succeeds.
TEST(LabelPattern, MatchesExactlyOrByWildcard) {
  EXPECT_TRUE(context::wildcard_matches("main", "main"));
  EXPECT_FALSE(context::wildcard_matches("main", "main2"));
  EXPECT_FALSE(context::wildcard_matches("main", ""));
  EXPECT_TRUE(context::wildcard_matches("print-*", "print-1"));
  EXPECT_TRUE(context::wildcard_matches("*", ""));
}

}  // namespace
