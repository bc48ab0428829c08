/*
 * Runs the app commands from a table of cases, each pairing JSON arguments with the exact error
 * text expected, or with null when the command must succeed. A case looks its command up by name,
 * runs it and compares the outcome. A separate test pins the names and order of the command list,
 * so adding or reordering a command fails here even if the table still passes.
 */
#include <gtest/gtest.h>

#include "host/app_commands.hpp"
#include "null_app.hpp"

namespace {

using webview_shell::Json;

// The app commands never touch the application.
webview_shell::App& no_app() {
  static webview_shell::testing::NullApp app;
  return app;
}

const webview_shell::Command& find(const std::string& name) {
  // Static because the returned reference points into this list; a local one would be destroyed on
  // return.
  static const auto commands = app_lib::app_commands();
  for (const auto& c : commands)
    if (c.name == name) return c;
  throw std::out_of_range(name);
}

struct Case {
  const char* command;
  Json args;
  const char* error;  // null: answers null
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) { *out << c.command << " " << c.args.dump(); }


class AppCommands : public ::testing::TestWithParam<Case> {};

TEST_P(AppCommands, AnswerNullOrRejectWithTheArgumentError) {
  const Case& c = GetParam();
  auto result = find(c.command).run(c.args, no_app());
  if (c.error) {
    ASSERT_FALSE(result) << c.command;
    EXPECT_EQ(result.error(), c.error);
  } else {
    ASSERT_TRUE(result) << c.command << ": " << result.error();
    EXPECT_TRUE(result->is_null());
  }
}

// Success is also expected with an unused key (`extra`) and with null arguments for
// request_pin_widget, so stricter argument checks would break these cases.
INSTANTIATE_TEST_SUITE_P(
    All, AppCommands,
    ::testing::Values(
        Case{"set_nav_bar_light", {{"isLight", true}}, nullptr},
        Case{"set_nav_bar_light", Json::object(),
             "invalid args `isLight` for command `set_nav_bar_light`: command set_nav_bar_light missing required key "
             "isLight"},
        Case{"set_nav_bar_light", {{"isLight", "yes"}},
             "invalid args `isLight` for command `set_nav_bar_light`: invalid type: string \"yes\", expected a "
             "boolean"},
        Case{"mirror_auth_token", {{"token", "t0k"}, {"extra", 1}}, nullptr},
        Case{"mirror_auth_token", Json::object(),
             "invalid args `token` for command `mirror_auth_token`: command mirror_auth_token missing required key "
             "token"},
        Case{"clear_mirrored_auth_token", Json::object(), nullptr},
        Case{"write_widget_snapshot", {{"snapshotJson", "{\"linked\":false}"}}, nullptr},
        Case{"write_widget_snapshot", {{"snapshotJson", Json{{"linked", false}}}},
             "invalid args `snapshotJson` for command `write_widget_snapshot`: invalid type: map, expected a string"},
        Case{"request_pin_widget", {{"anything", Json::array({1, 2})}}, nullptr},
        Case{"request_pin_widget", Json(), nullptr}));

TEST(AppCommands, AreExactlyTheFive) {
  std::vector<std::string> names;
  for (const auto& c : app_lib::app_commands()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"set_nav_bar_light", "mirror_auth_token", "clear_mirrored_auth_token",
                                             "write_widget_snapshot", "request_pin_widget"}));
}

}  // namespace
