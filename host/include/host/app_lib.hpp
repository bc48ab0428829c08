// The desktop host: wires the web-view shell to the program's own pieces and runs it.
#pragma once

namespace app_lib {

struct BuildFlavour {
  // Development and test builds may be driven by WebKitWebDriver; release builds refuse.
  bool development = false;
};

// Starts the program and returns its exit status.
int run(const BuildFlavour& flavour);

}  // namespace app_lib
