/*
 * Drives a command call through its stages: routing an id to a registered command or a refusal
 * text, converting JSON arguments, running the command, and parsing the raw message text. Routing
 * tests build a Registry whose dispatcher holds services, app commands and a permission table,
 * then compare what route() returns with a table of cases. The other tests need no dispatcher and
 * call the conversion, run and parse functions directly. Running a command takes an App, for which
 * NullApp stands in, and reports failures through the log sink the test installs.
 */
#include <gtest/gtest.h>

#include "null_app.hpp"
#include "webview_shell/dispatch.hpp"
#include "webview_shell/log.hpp"

namespace {

using context::Caller;
using context::ExecutionContext;
using webview_shell::Command;
using webview_shell::Dispatcher;
using webview_shell::Json;
using webview_shell::Service;

// The handler is null because routing only finds a command. A test that runs one has to supply its
// own function, as RunCommand does.
Command named(std::string name) { return Command{std::move(name), nullptr}; }

// A registry like the program's: `sql` and `window` registered, `tray` not.
struct Registry {
  // These members are initialised before the constructor body registers them, and destroyed after
  // dispatcher because they are declared ahead of it. Keep that order when adding members.
  std::vector<Service> services{Service{"sql", {named("select"), named("execute")}, nullptr, nullptr},
                                Service{"window", {named("minimize")}, nullptr, nullptr},
                                Service{"app", {named("version")}, nullptr, nullptr}};
  std::vector<Command> app_commands{named("set_nav_bar_light"), named("request_pin_widget")};
  // Permissions come from the standard table and not from the services above, so an id can be
  // granted without being registered, and the cases rely on both combinations.
  Dispatcher dispatcher{context::PermissionTable::standard()};
  Registry() {
    for (const Service& s : services) dispatcher.add_service(s);
    dispatcher.set_app_commands(app_commands);
  }
};

// One routing expectation. A null expected_command selects the refusal branch, where app_command
// is not compared; in the success branch the refusal text is not compared.
struct Case {
  const char* id;
  const char* window;
  const char* expected_command;  // null when refused
  const char* refusal;
  bool app_command;
};

// GoogleTest finds this by argument-dependent lookup and prints "plugin:sql|load from main" for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.id << " from " << c.window; }


class Routing : public ::testing::TestWithParam<Case> {};

TEST_P(Routing, RoutesOrRefusesWithTheRightText) {
  // Static, so one registry is built on first use and shared by the parameter cases that run in
  // this process. A case must therefore leave it unchanged.
  static Registry registry;
  const Case& c = GetParam();
  auto route = registry.dispatcher.route(c.id, Caller{c.window, ExecutionContext::local});
  if (c.expected_command) {
    // ASSERT rather than EXPECT, since the next lines dereference the pointer. The refusal text is
    // printed to show why no route was found.
    ASSERT_NE(route.command, nullptr) << c.id << ": " << route.refusal;
    EXPECT_EQ(route.command->name, c.expected_command);
    EXPECT_EQ(route.app_command, c.app_command);
  } else {
    EXPECT_EQ(route.command, nullptr) << c.id;
    EXPECT_EQ(route.refusal, c.refusal);
  }
}

// The text tells the two refusals apart: "not allowed by ACL" comes from the permission check,
// "not found" from the lookup after it. App command names must match exactly, so a capital S or
// one extra letter is enough to miss. The empty id leaves two spaces in its message, one from each
// side of the missing name.
INSTANTIATE_TEST_SUITE_P(
    Bridge, Routing,
    ::testing::Values(
        Case{"plugin:sql|select", "main", "select", "", false},
        Case{"plugin:window|minimize", "main", "minimize", "", false},
        // Granted, but the command or the whole service is not registered.
        Case{"plugin:sql|load", "main", nullptr, "Command plugin:sql|load not found", false},
        Case{"plugin:tray|new", "main", nullptr, "Command plugin:tray|new not found", false},
        // Not granted: refused before the registry is looked at, registered or not.
        Case{"plugin:window|set_focus", "main", nullptr, "Command plugin:window|set_focus not allowed by ACL", false},
        Case{"plugin:os|platform", "main", nullptr, "Command plugin:os|platform not allowed by ACL", false},
        Case{"plugin:sql|select", "other", nullptr, "Command plugin:sql|select not allowed by ACL", false},
        Case{"plugin:nothing", "main", nullptr, "Command plugin:nothing not allowed by ACL", false},
        // App commands: no permission table, any window.
        Case{"set_nav_bar_light", "main", "set_nav_bar_light", "", true},
        Case{"set_nav_bar_light", "other", "set_nav_bar_light", "", true},
        Case{"Set_nav_bar_light", "main", nullptr, "Command Set_nav_bar_light not found", false},
        Case{"request_pin_widgets", "main", nullptr, "Command request_pin_widgets not found", false},
        Case{"", "main", nullptr, "Command  not found", false}));

// The window is "main", which may call plugin:sql|select from the local context, so the context is
// the only thing that causes the refusal here.
TEST(RoutingContext, PagesFromElsewhereGetNoHostCommandsButStillTheAppCommands) {
  Registry registry;
  const Caller remote{"main", ExecutionContext::remote};
  EXPECT_EQ(registry.dispatcher.route("plugin:sql|select", remote).refusal, "Command plugin:sql|select not allowed by ACL");
  EXPECT_NE(registry.dispatcher.route("set_nav_bar_light", remote).command, nullptr);
}

TEST(Arguments, ConvertOrExplainWhyNot) {
  namespace args = webview_shell::args;
  // The value under test is false, so success and value must be checked separately: the result
  // converts to true while the boolean it holds is false. The unrelated key "extra" is ignored.
  auto ok = args::boolean(Json{{"isLight", false}, {"extra", 1}}, "isLight", "set_nav_bar_light");
  ASSERT_TRUE(ok);
  EXPECT_FALSE(*ok);

  // A missing key and a value of the wrong type give different texts after the same prefix. For a
  // required argument, null counts as a wrong type and not as missing.
  EXPECT_EQ(args::boolean(Json::object(), "isLight", "set_nav_bar_light").error(),
            "invalid args `isLight` for command `set_nav_bar_light`: command set_nav_bar_light missing required "
            "key isLight");
  EXPECT_EQ(args::boolean(Json{{"isLight", "yes"}}, "isLight", "set_nav_bar_light").error(),
            "invalid args `isLight` for command `set_nav_bar_light`: invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(args::string(Json{{"token", 7}}, "token", "mirror_auth_token").error(),
            "invalid args `token` for command `mirror_auth_token`: invalid type: integer `7`, expected a string");
  EXPECT_EQ(args::string(Json{{"token", nullptr}}, "token", "mirror_auth_token").error(),
            "invalid args `token` for command `mirror_auth_token`: invalid type: null, expected a string");

  // There are two layers here: the outer result says the conversion succeeded, the inner optional
  // says there was no value. Null is treated as absent for an optional argument.
  auto absent = args::optional_string(Json{{"title", nullptr}}, "title", "open");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
  // Optional does not mean lenient. A value that is present with the wrong type is still an error.
  EXPECT_FALSE(args::optional_boolean(Json{{"multiple", "no"}}, "multiple", "open"));
}

// An exception from a handler must come back as an error result and one log record, without
// leaving run_command.
TEST(RunCommand, AThrowingCommandRejectsOnlyItsOwnCall) {
  std::vector<std::string> reported;
  webview_shell::log::install(webview_shell::log::Level::error,
                              [&](const webview_shell::log::Record& r) { reported.emplace_back(r.message); });
  webview_shell::testing::NullApp app;
  const Command throws{"boom", [](const Json&, webview_shell::App&) -> webview_shell::Result<Json> {
                         throw std::runtime_error("index out of range");
                       }};
  // The id passed here differs from the command's own name, "boom", which shows that the error
  // text uses the id the caller sent.
  auto result = webview_shell::run_command(throws, "plugin:fs|boom", Json::object(), app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "command plugin:fs|boom failed: index out of range");
  ASSERT_EQ(reported.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message is left open.
  EXPECT_EQ(reported[0].rfind("CRASH_PANIC: ", 0), 0u) << reported[0];

  // A second command run after the failure returns its arguments unchanged, showing that the
  // earlier exception did not affect later calls.
  const Command fine{"ok", [](const Json& a, webview_shell::App&) -> webview_shell::Result<Json> { return a; }};
  EXPECT_EQ(*webview_shell::run_command(fine, "ok", Json{{"x", 1}}, app), (Json{{"x", 1}}));
}

}  // namespace

namespace {

// JSON can escape half of a UTF-16 pair, which has no UTF-8 form. The message must still parse,
// with only the unpaired half replaced.
TEST(BridgeMessage, ALoneSurrogateBecomesTheReplacementCharacter) {
  // U+FFFD in UTF-8.
  const std::string kReplacement = "\xEF\xBF\xBD";
  // Raw strings keep the backslashes, so the parser sees the escapes themselves. A full pair
  // combines as 0x10000 + (0x3D << 10) + 0x200 = U+1F600, the bytes F0 9F 98 80. With two high
  // halves in a row, the first is replaced and the second must remain available for the low half
  // after it.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"v":"cut \ud83d"})", "cut " + kReplacement},
      {R"({"v":"\ude00 tail"})", kReplacement + " tail"},
      {R"({"v":"\ud83d\ud83d\ude00"})", kReplacement + "\xF0\x9F\x98\x80"},  // the second one pairs
      {R"({"v":"whole \ud83d\ude00"})", "whole \xF0\x9F\x98\x80"},
      {R"({"v":"\\ud83d"})", "\\ud83d"},  // an escaped backslash, not an escape
      {R"({"v":"\u00e9\n\ud83d"})", "\xC3\xA9\n" + kReplacement},
      {R"({"v":"end\ud83d"})", "end" + kReplacement},
  };
  for (const auto& [text, expected] : cases) {
    const Json message = webview_shell::parse_bridge_message(text);
    ASSERT_TRUE(message.is_object()) << text;
    EXPECT_EQ(message["v"], expected) << text;
  }
  // An escape with only three hex digits is a syntax error and is not repaired. Failure is
  // reported as a discarded value, so callers test is_discarded() and need no exception handler.
  EXPECT_TRUE(webview_shell::parse_bridge_message(R"({"v":"\ud83)").is_discarded());
  EXPECT_TRUE(webview_shell::parse_bridge_message("junk").is_discarded());
}

}  // namespace
