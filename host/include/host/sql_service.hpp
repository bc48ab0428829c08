// The `sql` host service: the SQL bridge behind the command bridge, its databases under the
// application's configuration directory, every pool closed by its exit handler.
#pragma once

#include "webview_shell/shell.hpp"

namespace app_lib {

webview_shell::Service sql_service();

}  // namespace app_lib
