// The one-connection pool; the thread rules are written down at the top of sql_service.cpp.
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

void Pool::stop_and_join(bool fail_waiting_commands) {
  std::lock_guard lifecycle(lifecycle_);
  if (joined_) return;
  {
    std::unique_lock lock(mutex_);
    accepting_ = false;
    if (fail_waiting_commands) fail_waiting(lock, errors::pool_closed());
    work_ready_.notify_all();
    queue_space_.notify_all();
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
  const Clock::time_point deadline = Clock::now() + limits_.acquire_timeout;
  const std::uint64_t ticket = next_ticket_++;
  const bool admitted = queue_space_.wait_until(lock, deadline, [&] {
    return !accepting_ || crashed_ || (ticket == admitted_ticket_ && waiting_.size() < limits_.command_queue);
  });
  if (!admitted || !accepting_ || crashed_) {
    if (ticket == admitted_ticket_) {
      admit_next();
    } else {
      abandoned_tickets_.insert(ticket);
    }
    const bool was_crashed = crashed_;
    const bool was_closed = !accepting_;
    lock.unlock();
    done(was_crashed ? errors::worker_crashed() : was_closed ? errors::pool_closed() : errors::pool_timed_out());
    return;
  }
  admit_next();
  waiting_.push_back(Command{kind, std::move(query), std::move(values), std::move(done), deadline});
  work_ready_.notify_one();
}

void Pool::admit_next() {
  ++admitted_ticket_;
  while (abandoned_tickets_.erase(admitted_ticket_) > 0) ++admitted_ticket_;
  queue_space_.notify_all();
}

void Pool::fail_waiting(std::unique_lock<std::mutex>&, const Error& error) {
  for (Command& command : waiting_) deliveries_.emplace_back(Answer{std::move(command.done), error});
  waiting_.clear();
  queue_space_.notify_all();
  deliveries_ready_.notify_one();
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
    queue_space_.notify_all();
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
  queue_space_.notify_all();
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
    const Clock::time_point now = Clock::now();
    while (!waiting_.empty() && waiting_.front().deadline <= now) {
      deliveries_.emplace_back(Answer{std::move(waiting_.front().done), errors::pool_timed_out()});
      waiting_.pop_front();
      queue_space_.notify_all();
    }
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
    if (waiting_.empty()) {
      deliveries_ready_.wait_for(lock, limits_.acquire_timeout);
    } else {
      deliveries_ready_.wait_until(lock, waiting_.front().deadline);
    }
  }
}

}  // namespace sql_bridge
