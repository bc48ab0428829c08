// A database's pool of at most one connection, owned by a worker thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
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

  // Queues one statement text. `done` runs on the reply thread, or at once on the calling
  // thread when the pool is closed. Blocks the caller only while the command queue is full,
  // and then for at most the acquire time-out.
  void submit(Kind kind, std::string query, Json values, Completion done);

  // Fails every statement still waiting, lets the running one finish and shuts the connection;
  // returns once it has shut. Later statements fail with the closed-pool text.
  void close();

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
  void admit_next();
  void stop_and_join(bool fail_waiting);

  const std::filesystem::path file_;
  const PoolLimits limits_;
  const std::unique_ptr<ConnectionRules> rules_;  // at a fixed address: the connections point at it
  std::unique_ptr<Connection> connection_;  // used by the worker thread only
  Clock::time_point last_used_ = Clock::now();

  std::mutex mutex_;  // guards everything below
  std::condition_variable work_ready_;
  std::condition_variable queue_space_;
  std::condition_variable deliveries_ready_;
  std::condition_variable row_space_;
  std::deque<Command> waiting_;
  // Callers blocked on a full queue enter it in ticket order; tickets of callers that gave up
  // are skipped.
  std::uint64_t next_ticket_ = 0;
  std::uint64_t admitted_ticket_ = 0;
  std::set<std::uint64_t> abandoned_tickets_;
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
