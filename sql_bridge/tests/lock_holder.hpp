// Tests of lock waits: a second process on the same database file.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sql_bridge::testing {

// Another process (the sqlite3 shell) holding the write lock, with a row of its own in table `t`,
// for as long as the object lives.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file) {
    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::execlp("sqlite3", "sqlite3", "-batch", file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    const std::string script = "BEGIN IMMEDIATE;\nINSERT INTO t VALUES ('theirs');\nSELECT 'held';\n";
    if (::write(input_, script.data(), script.size()) != static_cast<ssize_t>(script.size())) return;
    std::string seen;
    char buffer[64];
    ssize_t got = 0;
    while (seen.find("held") == std::string::npos && (got = ::read(output_, buffer, sizeof buffer)) > 0) {
      seen.append(buffer, static_cast<std::size_t>(got));
    }
    holding_ = seen.find("held") != std::string::npos;
  }
  ~LockHolder() {
    if (input_ >= 0) ::close(input_);  // end of input: the shell rolls back and leaves
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool holding_ = false;
};

}  // namespace sql_bridge::testing
