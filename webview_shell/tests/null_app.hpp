// An application with no window and no services, for commands that must not touch one.
#pragma once

#include <cstdlib>

#include "webview_shell/shell.hpp"

namespace webview_shell::testing {

class NullApp final : public App {
 public:
  const ::context::AppContext& context() const override { std::abort(); }
  const ::context::AppDirectories& directories() const override { std::abort(); }
  ::context::FsScope& fs_scope() override { std::abort(); }
  ResourceTable& resources() override { std::abort(); }
  bool development() const override { return false; }
  Window* window(std::string_view) override { return nullptr; }
  void run_on_main_and_wait(std::function<void()> work) override { work(); }
  void emit(std::string_view, const Json&) override {}
  void exit(bool) override {}
};

}  // namespace webview_shell::testing
