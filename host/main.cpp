// Entry point of the desktop program. The same file builds the release program (`kelvora`) and the
// development build used by the desktop end-to-end tests (`kelvora-dev`, KELVORA_DEVELOPMENT_BUILD).
#include "host/app_lib.hpp"

namespace app {

int main() {
#ifdef KELVORA_DEVELOPMENT_BUILD
  return app_lib::run({.development = true});
#else
  return app_lib::run({.development = false});
#endif
}

}  // namespace app

int main() { return app::main(); }
