// A database's pool of at most one connection, owned by a worker thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "connection.hpp"
#include "sql_bridge/sql_service.hpp"

namespace sql_bridge {

class Pool {
 public:
  enum class Kind { execute, select };

  // Opens the connection at once, then starts the worker and reply threads.
  static Result<std::shared_ptr<Pool>> open(std::filesystem::path file, PoolLimits limits, AttachPermission may_attach);
  // Runs what is still queued, then shuts the connection.
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Queues one statement text and returns at once, whether or not the command queue has room.
  // `done` runs on a pool thread, or at once on the calling thread when the pool is closed.
  void submit(Kind kind, std::string query, Json values, Completion done);

  // Fails every statement still waiting, lets the running one finish and shuts the connection;
  // returns once it has shut. Later statements fail with the closed-pool text.
  void close();
  // As close(), but the running statement is interrupted (it fails with SQLite's interrupted
  // error) instead of awaited: for the program's exit, which must not wait on a long query.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;

  struct Command {
    Kind kind;
    std::string query;
    Json values;
    Completion done;
    Clock::time_point deadline;
  };
  // What the worker hands to the reply thread, in statement order.
  struct Row {
    Json value;
  };
  struct RowsEnd {  // the rows sent since the last end belong to this select
    Completion done;
    Status outcome;
  };
  struct Answer {
    Completion done;
    Reply reply;
  };
  using Delivery = std::variant<Row, RowsEnd, Answer>;

  Pool(std::filesystem::path file, PoolLimits limits, std::unique_ptr<ConnectionRules> rules,
       std::unique_ptr<Connection> connection);

  void work();
  void reply();
  void run(Command& command);
  bool ensure_connection(Command& command);
  void push(Delivery delivery);
  void push_row(Json row);
  // Answers at once on this thread when the reply thread has nothing left to deliver (so the
  // order holds), else queues the answer behind what it has.
  void answer(Completion done, Reply reply);
  void fail_waiting(std::unique_lock<std::mutex>&, const Error& error);
  // Moves arrivals into the command queue while it has room.
  void admit_arrivals(std::unique_lock<std::mutex>&);
  void expire_overdue(std::unique_lock<std::mutex>&, std::deque<Command>& commands, Clock::time_point now);
  void stop_and_join(bool fail_waiting);

  const std::filesystem::path file_;
  const PoolLimits limits_;
  const std::unique_ptr<ConnectionRules> rules_;  // at a fixed address: the connections point at it
  std::unique_ptr<Connection> connection_;  // used by the worker thread only
  Clock::time_point last_used_ = Clock::now();

  std::mutex mutex_;  // guards everything below
  std::condition_variable work_ready_;
  std::condition_variable deliveries_ready_;
  std::condition_variable row_space_;
  std::deque<Command> waiting_;  // the command queue, at most `command_queue` long
  // Commands sent while the queue was full, in arrival order; they enter it as it drains. Kept
  // apart so that sending never waits for room.
  std::deque<Command> arriving_;
  std::deque<Delivery> deliveries_;
  std::size_t rows_queued_ = 0;
  bool replying_ = false;  // the reply thread is running completions of a batch
  bool accepting_ = true;
  bool crashed_ = false;
  bool worker_finished_ = false;

  std::mutex lifecycle_;  // serialises close() and the destructor
  bool joined_ = false;
  std::thread worker_;
  std::thread replier_;
};

}  // namespace sql_bridge
