// Work handed to the main thread from any thread. g_main_context_invoke is not enough: once the
// main loop has ended, a call from another thread finds the context free, acquires it and runs
// the work inline on that thread, and GTK and WebKit must never be called off the main thread.
// Here work always waits for the main loop, and what the loop will never run is dropped.
#include <glib.h>

#include <map>
#include <mutex>
#include <utility>

#include "internal.hpp"

namespace webview_shell {

struct MainThreadQueue::State {
  std::mutex mutex;
  bool open = true;
  std::uint64_t next_id = 0;
  std::map<std::uint64_t, std::function<void()>> pending;
};

namespace {

struct Ticket {
  std::shared_ptr<MainThreadQueue::State> state;
  std::uint64_t id;
};

}  // namespace

MainThreadQueue::MainThreadQueue() : state_(std::make_shared<State>()) {}

void MainThreadQueue::post(std::function<void()> work) const {
  std::unique_lock lock(state_->mutex);
  if (!state_->open) {
    lock.unlock();
    return;  // `work` is dropped here, on the calling thread
  }
  const std::uint64_t id = state_->next_id++;
  state_->pending.emplace(id, std::move(work));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* ticket = static_cast<Ticket*>(data);
        std::function<void()> due;
        {
          std::lock_guard guard(ticket->state->mutex);
          auto found = ticket->state->pending.find(ticket->id);
          if (found == ticket->state->pending.end()) return G_SOURCE_REMOVE;
          due = std::move(found->second);
          ticket->state->pending.erase(found);
        }
        due();
        return G_SOURCE_REMOVE;
      },
      new Ticket{state_, id}, [](gpointer data) { delete static_cast<Ticket*>(data); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void MainThreadQueue::close() const {
  std::map<std::uint64_t, std::function<void()>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    dropped.swap(state_->pending);
  }
  // Destroyed here, outside the lock: a dropped wait (see run_on_main_and_wait) wakes its waiter.
}

}  // namespace webview_shell
