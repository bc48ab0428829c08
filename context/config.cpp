/*
 * Keeps the program's fixed settings as constants or function-local statics and lends them out by
 * reference. build_context gathers their addresses into one struct, which owns none of them. The
 * update endpoint and key arrive as build macros, and compilation stops if either is undefined.
 */
#include "context/config.hpp"

#include <cstdlib>
#include <stdexcept>

#ifndef KELVORA_UPDATE_ENDPOINT
#error "KELVORA_UPDATE_ENDPOINT must be set by the build"
#endif
#ifndef KELVORA_UPDATE_PUBKEY
#error "KELVORA_UPDATE_PUBKEY must be set by the build"
#endif

namespace context {
namespace {

constexpr Identity kIdentity{"Kelvora", "0.0.43", "com.brantwell.kelvora"};

constexpr WindowConfig kMainWindow{
    .label = "main",
    .title = "Kelvora",
    .start_page = "index.html",
    .width = 1200,
    .height = 800,
    .decorations = false,
    .transparent = true,
};

// A rounded teal square with a white "K", drawn once at compile time.
constexpr IconPixels draw_icon() {
  // Zero-filled, so pixels skipped below stay fully transparent.
  IconPixels pixels{};
  constexpr int n = kIconSize;
  constexpr int radius = 6;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Distance into the corner zone, 0 between the zones: x = 0 gives 6, x = 5 gives 1, x = 26
      // gives 1 and x = 31 gives 6, so both sides mirror.
      const int cx = x < radius ? radius - x : (x >= n - radius ? x - (n - radius - 1) : 0);
      const int cy = y < radius ? radius - y : (y >= n - radius ? y - (n - radius - 1) : 0);
      const bool inside = cx * cx + cy * cy <= radius * radius;
      const bool stem = x >= 9 && x <= 12 && y >= 7 && y <= 24;
      const int d = y - 16;  // arms of the K leave the stem at mid height
      // Squared distance from the diagonal at most 2 means one pixel either side: at y = 10, d is
      // -6 and x runs from 18 to 20.
      const bool arm = y >= 7 && y <= 24 && x >= 13 && x <= 23 && (x - 13 - (d < 0 ? -d : d)) * (x - 13 - (d < 0 ? -d : d)) <= 2;
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * n + x) * 4)];
      if (!inside) continue;  // transparent corner
      const bool white = stem || arm;
      p[0] = white ? 255 : 13;
      p[1] = white ? 255 : 148;
      p[2] = white ? 255 : 136;
      p[3] = 255;
    }
  return pixels;
}

constexpr IconPixels kIcon = draw_icon();

}  // namespace

const Identity& identity() { return kIdentity; }
const WindowConfig& main_window() { return kMainWindow; }

const ServiceConfig& services() {
  static const ServiceConfig config{
      .shell_open = true,
      .updater = {.active = true, .endpoints = {KELVORA_UPDATE_ENDPOINT}, .pubkey = KELVORA_UPDATE_PUBKEY},
  };
  return config;
}

const IconPixels& window_icon() { return kIcon; }

AppContext build_context(bool development) {
  // Both policies are built on the first call whatever the flag, and being static they outlast the
  // returned pointers.
  static const ContentPolicy release_policy = ContentPolicy::configured(false);
  static const ContentPolicy development_policy = ContentPolicy::configured(true);
  if (development && std::getenv("KELVORA_TEST_FAIL_CONTEXT"))
    throw std::runtime_error("context build failure requested by KELVORA_TEST_FAIL_CONTEXT");
  return AppContext{
      .identity = &identity(),
      .window = &main_window(),
      .services = &services(),
      .icon = &window_icon(),
      .permissions = &PermissionTable::standard(),
      .fs_scope = &fs_scope_patterns(),
      .assets = &embedded_assets(),
      .policy = development ? &development_policy : &release_policy,
  };
}

}  // namespace context
