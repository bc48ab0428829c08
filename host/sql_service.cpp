#include "host/sql_service.hpp"

#include <memory>

#include "sql_bridge/sql_service.hpp"

namespace app_lib {
namespace {

using webview_shell::App;
using webview_shell::Done;
using webview_shell::Json;

struct State {
  std::unique_ptr<sql_bridge::SqlService> service;  // made at set-up, once the directories are known
};

using Method = void (sql_bridge::SqlService::*)(Json, sql_bridge::Completion);

// Statements only queue on their pool, so they start on the main thread; load and close wait for
// the file to open or the running statement to end and start on a worker thread.
webview_shell::Command forward(std::string name, const std::shared_ptr<State>& state, Method method,
                               bool starts_quickly = false) {
  webview_shell::Command command{std::move(name), nullptr, nullptr, starts_quickly};
  command.run_async = [state, method](Json args, App&, Done done) {
    if (!state->service) {
      done(webview_shell::fail<Json>("the SQL service is not set up"));
      return;
    }
    ((*state->service).*method)(std::move(args), [done](sql_bridge::Reply reply) {
      if (reply) done(std::move(reply).value());
      else done(webview_shell::fail<Json>(reply.error()));
    });
  };
  return command;
}

}  // namespace

webview_shell::Service sql_service() {
  auto state = std::make_shared<State>();
  return webview_shell::Service{
      "sql",
      {forward("load", state, &sql_bridge::SqlService::load), forward("execute", state, &sql_bridge::SqlService::execute, true),
       forward("select", state, &sql_bridge::SqlService::select, true), forward("close", state, &sql_bridge::SqlService::close)},
      [state](App& app) {
        // A statement may attach (and VACUUM INTO may write) only what the page could write
        // through the fs service: the application's directories and paths the user picked.
        auto may_attach = [&app](const std::string& path) { return app.fs_scope().check(path).has_value(); };
        state->service = std::make_unique<sql_bridge::SqlService>(app.directories().config, sql_bridge::PoolLimits{},
                                                                  std::move(may_attach));
        return webview_shell::InitOutcome::proceed();
      },
      [state](App&) {
        if (state->service) state->service->close_all();
      }};
}

}  // namespace app_lib
