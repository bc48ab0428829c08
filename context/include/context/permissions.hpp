// The permission table of host commands: which `plugin:<service>|<command>` ids the page may call,
// from which window. Resolved at build time; here it is a finished, constant list of grants.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace context {

enum class ExecutionContext { local, remote };

struct GrantEntry {
  ExecutionContext context = ExecutionContext::local;
  std::vector<std::string_view> windows;   // label patterns (see wildcard.hpp)
  std::vector<std::string_view> webviews;  // empty: no webview restriction
};

struct Caller {
  std::string_view window_label;
  ExecutionContext context = ExecutionContext::local;
};

class PermissionTable {
 public:
  // The program's own table.
  static const PermissionTable& standard();

  // The permission manifests, one per service namespace; they explain refusals only.
  std::span<const std::string_view> manifests() const;
  std::size_t grant_count() const { return grants_.size(); }
  const std::vector<GrantEntry>* find(std::string_view command_id) const;
  std::vector<std::string> command_ids() const;

  // True when `command_id` is granted to `caller`.
  bool allows(std::string_view command_id, const Caller& caller) const;

 private:
  std::unordered_map<std::string, std::vector<GrantEntry>> grants_;
};

// The text a refused call gets.
std::string not_allowed_message(std::string_view command_id);

}  // namespace context
