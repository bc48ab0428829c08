// The application's build-time description: identity, the window `main`, the service settings,
// the default window icon, and the assembled context that the host hands to the web-view shell.
//
// Everything here is constant data compiled into the program; nothing is read from disk.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "context/assets.hpp"
#include "context/permissions.hpp"
#include "context/scope.hpp"
#include "context/serving_policy.hpp"

namespace context {

struct Identity {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
};

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view start_page;
  int width = 0;
  int height = 0;
  bool decorations = false;
  bool transparent = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
};

struct UpdaterConfig {
  bool active = false;
  std::vector<std::string> endpoints;
  std::string pubkey;  // minisign public key, base64 of the two-line key file
};

struct ServiceConfig {
  bool shell_open = false;
  UpdaterConfig updater;
};

inline constexpr int kIconSize = 32;
using IconPixels = std::array<std::uint8_t, kIconSize * kIconSize * 4>;  // RGBA, row-major

const Identity& identity();
const WindowConfig& main_window();
const ServiceConfig& services();
// The 32 x 32 window icon as raw RGBA pixels, so no image is decoded at start.
const IconPixels& window_icon();

// Everything the shell needs, assembled once at start.
struct AppContext {
  const Identity* identity = nullptr;
  const WindowConfig* window = nullptr;
  const ServiceConfig* services = nullptr;
  const IconPixels* icon = nullptr;
  const PermissionTable* permissions = nullptr;
  const std::vector<std::string_view>* fs_scope = nullptr;
  const AssetTable* assets = nullptr;
  const ContentPolicy* policy = nullptr;
};

// Builds the context. Throws only on a build fault (a malformed embedded table); the development
// build also throws when KELVORA_TEST_FAIL_CONTEXT is set, so the start-up failure path can be tested.
AppContext build_context(bool development);

}  // namespace context
