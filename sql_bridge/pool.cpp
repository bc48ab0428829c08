// The one-connection pool of one database.
//
// Thread safety
// -------------
// submit() may be called from any thread, several at once, and never waits: it only appends the
// command, in arrival order, to the bounded command queue of `PoolLimits::command_queue` (50)
// commands, or, while that is full, to the arrivals behind it, which enter the queue as it
// drains. The main thread of the program sends statements, so it must never block here.
//
// The connection is opened without SQLite's own mutex and used only by the worker thread, which
// runs the queued commands one at a time in arrival order; BEGIN, the statements of a
// transaction and COMMIT sent as separate commands therefore share the connection. A command that
// has not reached the connection within `acquire_timeout` (30 s) of being sent fails with the
// pool time-out text and is not run: the worker checks before it runs one, and the reply thread
// fails overdue commands still waiting (queued or arriving) at their deadline.
//
// Completions run in statement order, except that a statement failed before it ran (timed out,
// or the pool closed) is answered when that is decided, even while an earlier one still runs. A select longer than `PoolLimits::row_queue` (50) rows
// streams its rows to the reply thread through a bounded queue of that many rows (when it is full
// the worker waits), and the reply thread assembles the result and runs the completion. Every
// other answer is given by the worker itself when the reply thread has nothing left to deliver,
// which saves a thread hand-off per statement, and otherwise queued behind what it has.
// Completions must therefore be quick, and must not call back into the pool synchronously:
// close() and stop() join both threads.
//
// The worker closes the connection after `idle_timeout` without statements and replaces it when
// it is older than `max_lifetime`, but never while a transaction is open on it (that would roll
// the transaction back); recycling waits for the transaction to end.
//
// stop() may come from any thread while a statement runs: it raises the rules' stop flag, which
// the connection's progress handler reads, so the running statement ends with SQLite's
// interrupted error within a few thousand steps instead of holding up the program's exit.
#include "pool.hpp"

#include <exception>
#include <utility>

#include "errors.hpp"

namespace sql_bridge {

Result<std::shared_ptr<Pool>> Pool::open(std::filesystem::path file, PoolLimits limits, AttachPermission may_attach) {
  auto rules = std::make_unique<ConnectionRules>();
  rules->may_attach = std::move(may_attach);
  Result<std::unique_ptr<Connection>> connection = Connection::open(file, *rules);
  if (!connection) return Error{connection.error()};
  return std::shared_ptr<Pool>(new Pool(std::move(file), limits, std::move(rules), std::move(connection).value()));
}

Pool::Pool(std::filesystem::path file, PoolLimits limits, std::unique_ptr<ConnectionRules> rules,
           std::unique_ptr<Connection> connection)
    : file_(std::move(file)), limits_(limits), rules_(std::move(rules)), connection_(std::move(connection)) {
  worker_ = std::thread([this] { work(); });
  replier_ = std::thread([this] { reply(); });
}

Pool::~Pool() { stop_and_join(false); }

void Pool::close() { stop_and_join(true); }

void Pool::stop() {
  // Set before the lifecycle lock: a close() of the page may hold it while it waits for the very
  // statement this interrupts.
  rules_->stopping = true;
  stop_and_join(true);
}

void Pool::stop_and_join(bool fail_waiting_commands) {
  std::lock_guard lifecycle(lifecycle_);
  if (joined_) return;
  {
    std::unique_lock lock(mutex_);
    accepting_ = false;
    if (fail_waiting_commands) fail_waiting(lock, errors::pool_closed());
    work_ready_.notify_all();
    deliveries_ready_.notify_all();
  }
  worker_.join();
  replier_.join();
  joined_ = true;
}

void Pool::submit(Kind kind, std::string query, Json values, Completion done) {
  std::unique_lock lock(mutex_);
  if (!accepting_ || crashed_) {
    const bool was_crashed = crashed_;
    lock.unlock();
    done(was_crashed ? errors::worker_crashed() : errors::pool_closed());
    return;
  }
  arriving_.push_back(Command{kind, std::move(query), std::move(values), std::move(done), Clock::now() + limits_.acquire_timeout});
  admit_arrivals(lock);
}

void Pool::admit_arrivals(std::unique_lock<std::mutex>&) {
  const bool was_empty = waiting_.empty();
  while (!arriving_.empty() && waiting_.size() < limits_.command_queue) {
    waiting_.push_back(std::move(arriving_.front()));
    arriving_.pop_front();
  }
  if (was_empty && !waiting_.empty()) work_ready_.notify_one();
}

void Pool::fail_waiting(std::unique_lock<std::mutex>&, const Error& error) {
  for (std::deque<Command>* commands : {&waiting_, &arriving_}) {
    for (Command& command : *commands) deliveries_.emplace_back(Answer{std::move(command.done), error});
    commands->clear();
  }
  deliveries_ready_.notify_one();
}

void Pool::expire_overdue(std::unique_lock<std::mutex>&, std::deque<Command>& commands, Clock::time_point now) {
  while (!commands.empty() && commands.front().deadline <= now) {
    deliveries_.emplace_back(Answer{std::move(commands.front().done), errors::pool_timed_out()});
    commands.pop_front();
  }
}

void Pool::work() {
  std::unique_lock lock(mutex_);
  while (!crashed_) {
    if (waiting_.empty()) {
      if (!accepting_) break;
      // Idle recycling happens only between transactions: closing the connection would roll
      // back a transaction the page still means to commit.
      if (connection_ && !connection_->in_transaction()) {
        const Clock::time_point idle_until = last_used_ + limits_.idle_timeout;
        if (!work_ready_.wait_until(lock, idle_until, [&] { return !waiting_.empty() || !accepting_; })) {
          lock.unlock();
          connection_.reset();
          lock.lock();
        }
      } else {
        work_ready_.wait(lock, [&] { return !waiting_.empty() || !accepting_; });
      }
      continue;
    }
    Command command = std::move(waiting_.front());
    waiting_.pop_front();
    admit_arrivals(lock);
    lock.unlock();
    try {
      if (Clock::now() > command.deadline) {
        answer(std::move(command.done), errors::pool_timed_out());
      } else {
        run(command);
      }
    } catch (const std::exception&) {
      lock.lock();
      crashed_ = true;
      if (command.done) deliveries_.emplace_back(Answer{std::move(command.done), errors::worker_crashed()});
      fail_waiting(lock, errors::worker_crashed());
      break;
    }
    last_used_ = Clock::now();
    lock.lock();
  }
  if (lock.owns_lock()) lock.unlock();
  connection_.reset();
  lock.lock();
  worker_finished_ = true;
  deliveries_ready_.notify_one();
}

bool Pool::ensure_connection(Command& command) {
  // A connection past its lifetime is replaced when next used, but never inside a transaction.
  if (connection_ && !connection_->in_transaction() && Clock::now() - connection_->opened_at() >= limits_.max_lifetime) {
    connection_.reset();
  }
  if (connection_) return true;
  Result<std::unique_ptr<Connection>> opened = Connection::open(file_, *rules_);
  if (!opened) {
    answer(std::move(command.done), Error{opened.error()});
    return false;
  }
  connection_ = std::move(opened).value();
  return true;
}

void Pool::run(Command& command) {
  if (!ensure_connection(command)) return;
  if (command.kind == Kind::execute) {
    answer(std::move(command.done), connection_->execute(command.query, command.values));
    return;
  }
  // A result that fits in the row queue is answered whole; a longer one streams through the
  // queue to the reply thread, so the worker never runs more than a queue's length ahead.
  Json::array_t rows;
  bool streaming = false;
  Status outcome = connection_->select(command.query, command.values, [&](Json&& row) {
    if (streaming) return push_row(std::move(row));
    rows.push_back(std::move(row));
    if (rows.size() <= limits_.row_queue) return;
    streaming = true;
    for (Json& held : rows) push_row(std::move(held));
    rows.clear();
  });
  if (streaming) {
    push(RowsEnd{std::move(command.done), std::move(outcome)});
  } else {
    answer(std::move(command.done), outcome ? Reply(Json(std::move(rows))) : Reply(Error{outcome.error()}));
  }
}

void Pool::answer(Completion done, Reply reply) {
  std::unique_lock lock(mutex_);
  if (deliveries_.empty() && !replying_) {
    lock.unlock();
    done(std::move(reply));
    return;
  }
  deliveries_.emplace_back(Answer{std::move(done), std::move(reply)});
  deliveries_ready_.notify_one();
}

void Pool::push(Delivery delivery) {
  std::lock_guard lock(mutex_);
  deliveries_.push_back(std::move(delivery));
  deliveries_ready_.notify_one();
}

void Pool::push_row(Json row) {
  std::unique_lock lock(mutex_);
  row_space_.wait(lock, [&] { return rows_queued_ < limits_.row_queue; });
  deliveries_.emplace_back(Row{std::move(row)});
  ++rows_queued_;
  deliveries_ready_.notify_one();
}

void Pool::reply() {
  Json rows = Json::array();
  std::deque<Delivery> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Arrivals were all sent after what is queued, so the queue's front falls due first.
    const Clock::time_point now = Clock::now();
    expire_overdue(lock, waiting_, now);
    if (waiting_.empty()) expire_overdue(lock, arriving_, now);
    admit_arrivals(lock);
    if (!deliveries_.empty()) {
      batch.swap(deliveries_);
      rows_queued_ = 0;
      replying_ = true;
      row_space_.notify_one();
      lock.unlock();
      for (Delivery& delivery : batch) {
        if (auto* row = std::get_if<Row>(&delivery)) {
          rows.push_back(std::move(row->value));
        } else if (auto* end = std::get_if<RowsEnd>(&delivery)) {
          Json finished = std::exchange(rows, Json::array());
          end->done(end->outcome ? Reply(std::move(finished)) : Reply(Error{end->outcome.error()}));
        } else {
          auto& answer = std::get<Answer>(delivery);
          answer.done(std::move(answer.reply));
        }
      }
      batch.clear();
      lock.lock();
      replying_ = false;
      continue;
    }
    if (worker_finished_) break;
    // Whatever is sent while this thread sleeps falls due after it wakes, so senders never
    // need to wake it to move its alarm earlier.
    if (!waiting_.empty()) {
      deliveries_ready_.wait_until(lock, waiting_.front().deadline);
    } else if (!arriving_.empty()) {
      deliveries_ready_.wait_until(lock, arriving_.front().deadline);
    } else {
      deliveries_ready_.wait_for(lock, limits_.acquire_timeout);
    }
  }
}

}  // namespace sql_bridge
