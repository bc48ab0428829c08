/*
 * Keeps shared resources under increasing numeric ids, with one mutex around every access to the
 * table. Lookups hand out shared ownership, so a resource removed meanwhile lives on until its
 * last user lets go.
 */
#include "webview_shell/shell.hpp"

namespace webview_shell {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const std::uint32_t id = next_id_++;
  open_.emplace(id, std::move(resource));
  return id;
}

std::shared_ptr<Resource> ResourceTable::find(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  const auto found = open_.find(id);
  return found == open_.end() ? nullptr : found->second;
}

bool ResourceTable::remove(std::uint32_t id) {
  std::shared_ptr<Resource> closing;  // released after the lock, in case freeing it is slow
  {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(id);
    if (found == open_.end()) return false;
    closing = std::move(found->second);
    open_.erase(found);
  }
  return true;
}

}  // namespace webview_shell
