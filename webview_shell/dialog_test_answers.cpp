// A test hook of development builds only: a native dialog cannot be clicked through WebDriver, so
// when KELVORA_TEST_DIALOG_ANSWER names a file, the open and save dialogs answer with the path
// written in it (one line; an empty file means the user cancelled) instead of showing.
#include <cstdlib>
#include <fstream>
#include <string>

#include "internal.hpp"

namespace webview_shell {

std::optional<std::vector<std::string>> scripted_dialog_answer(const App& app) {
  if (!app.development()) return std::nullopt;
  const char* answer_file = std::getenv("KELVORA_TEST_DIALOG_ANSWER");
  if (answer_file == nullptr || *answer_file == '\0') return std::nullopt;
  std::ifstream in(answer_file);
  std::string path;
  std::getline(in, path);
  if (path.empty()) return std::vector<std::string>{};
  return std::vector<std::string>{path};
}

}  // namespace webview_shell
