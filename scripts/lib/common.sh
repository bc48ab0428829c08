# Shared by scripts/build, scripts/run, scripts/test and scripts/bench: the set-up steps.
# Each step prints what it does; a failed step stops the script with a message naming it.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="$ROOT/build"
cd "$ROOT"

# Debian packages the build, the program and the tests need.
APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git curl ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev nlohmann-json3-dev
  libbrotli-dev libsodium-dev libcurl4-openssl-dev libgtest-dev libgmock-dev
  nodejs npm sqlite3
  xvfb xauth openbox dbus dbus-x11 x11-utils xdotool imagemagick
  webkit2gtk-driver chromium
  apache2-bin  # the browser build's hosting rules are checked under Apache (no service is set up)
  minisign  # signs the update packages of the updater tests
  poppler-utils zbar-tools  # printed documents are read back as PDF text, page size and barcode
)

step() { printf '\n==> %s\n' "$*"; }
fail() { printf '\nFAILED: %s\n' "$*" >&2; exit 1; }

# run_step NAME CMD...: runs CMD, stopping with a message naming the step if it fails.
run_step() {
  local name="$1"; shift
  step "$name"
  "$@" || fail "$name (exit status $?)"
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
  local missing=()
  for pkg in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  # Node.js from Debian is older than the front end needs; a newer one already on PATH is kept.
  if command -v node >/dev/null 2>&1; then
    missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
  fi
  local wanted=()
  for pkg in "${missing[@]}"; do [ -n "$pkg" ] && wanted+=("$pkg"); done
  if [ ${#wanted[@]} -eq 0 ]; then
    echo "all Debian packages present"
    return 0
  fi
  echo "installing: ${wanted[*]}"
  as_root apt-get update -qq && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${wanted[@]}"
}

# npm ci only when package-lock.json changed since the last install.
install_npm_packages() {
  local stamp="node_modules/.kelvora-lock.sha"
  local want
  want="$(sha256sum package-lock.json | cut -d' ' -f1)"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "node_modules up to date"
    return 0
  fi
  npm ci --no-audit --no-fund && echo "$want" > "$stamp"
}

# What the static export is built from: every front-end source with its size and modification time,
# the npm lock file and the Next.js, PostCSS and TypeScript settings. The generated folders and files
# (the export, Next's cache, next-env.d.ts, build info) and the tests are left out, so a build that
# changes only them leaves the export current; a source added, removed or touched makes it stale.
# The build settings (NEXT_PUBLIC_KELVORA_* variables) count too.
frontend_sources_digest() {
  {
    env | grep '^NEXT_PUBLIC_KELVORA_' | LC_ALL=C sort || true
    find frontend \( -path frontend/out -o -path frontend/.next \) -prune -o -type f \
      -not -name 'next-env.d.ts' -not -name '*.tsbuildinfo' -not -name '*.test.ts' -not -name '*.test.tsx' \
      -printf '%p %s %T@\n' | LC_ALL=C sort
    sha256sum package-lock.json
    # Build settings that the export inlines.
    printf 'BOOTSTRAP_ADMIN_PIN=%s\n' "${BOOTSTRAP_ADMIN_PIN:-}"
  } | sha256sum | cut -d' ' -f1
}

# The static export is rebuilt only when its sources changed since it was last built.
build_frontend() {
  local stamp="frontend/out/.kelvora-sources.sha"
  local want
  want="$(frontend_sources_digest)"
  if [ -f frontend/out/index.html ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    echo "front end up to date"
    return 0
  fi
  # The browser build's SQLite engine fetches its WebAssembly file from the site root; the export
  # step then adds the service worker, its precache list, the version stamp and the hosting rules.
  npx next build frontend && cp node_modules/sql.js/dist/sql-wasm-browser.wasm frontend/out/ &&
    npx tsx frontend/foundation/pwa/export-step.ts frontend/out &&
    echo "$want" > "$stamp"
}

# Warnings fail the build everywhere, so a change that is green here is green in CI.
build_native() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DKELVORA_WERROR=ON >/dev/null || return 1
  if cmake --build "$BUILD_DIR" -- -n 2>/dev/null | grep -q '^ninja: no work to do'; then
    echo "native program up to date"
    return 0
  fi
  cmake --build "$BUILD_DIR" --parallel
}

build_all() {
  run_step "Installing Debian packages" install_missing_packages
  run_step "Checking Node.js" check_node
  run_step "Installing npm packages" install_npm_packages
  run_step "Building the front end" build_frontend
  run_step "Building the native program" build_native
}

check_node() {
  local major
  major="$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)"
  [ "$major" -ge 20 ] || fail "Node.js 20 or newer is needed on PATH (found: $(node --version 2>/dev/null || echo none))"
}
