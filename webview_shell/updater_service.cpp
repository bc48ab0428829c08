// The updater service: `check` reads the update manifest and keeps the offer of a newer version;
// `download_and_install` downloads that package, reporting its progress to the page, and replaces
// the running program with it only once its signature verifies against the configured key.
//
// Threads: both commands run on GLib's worker pool (they block on the network); progress events go
// to the page from the main thread. The offer found last is shared under a mutex.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal.hpp"
#include "webview_shell/log.hpp"
#include "webview_shell/services.hpp"
#include "webview_shell/update_package.hpp"

namespace webview_shell::services {
namespace {

constexpr std::string_view kDownloadEvent = "update-download";  // payload { event, data }
constexpr long kManifestTimeoutSeconds = 30;
constexpr long kConnectTimeoutSeconds = 15;

// Development builds take a test endpoint and key from the environment (the desktop tests' own
// update server on loopback); shipped builds only what they were built with.
std::string setting(const App& app, const char* variable, const std::string& built_in) {
  if (!app.development()) return built_in;
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? std::string(value) : built_in;
}

struct Download {
  std::vector<unsigned char> body;
  std::function<void(std::optional<double>)> on_start;
  std::function<void(std::size_t)> on_chunk;
  CURL* handle = nullptr;
  bool started = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* download = static_cast<Download*>(user);
  const std::size_t length = size * count;
  if (!download->started) {
    download->started = true;
    curl_off_t expected = -1;
    curl_easy_getinfo(download->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (download->on_start) download->on_start(expected >= 0 ? std::optional<double>(static_cast<double>(expected)) : std::nullopt);
  }
  download->body.insert(download->body.end(), data, data + length);
  if (download->on_chunk) download->on_chunk(length);
  return length;
}

// GET of `url` into memory; redirects only to https. An answer of 400 and above is an error.
Result<std::vector<unsigned char>> fetch(const App& app, const std::string& url, long timeout_seconds, Download download = {}) {
  using Bytes = std::vector<unsigned char>;
  if (!is_update_url_allowed(url, app.development())) return fail<Bytes>("the update address is not https: " + url);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return fail<Bytes>("the update download cannot start");
  download.handle = handle.get();
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, app.development() ? "http,https" : "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  if (timeout_seconds > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, timeout_seconds);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &download);
  const CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) return fail<Bytes>(std::string("the update server cannot be reached: ") + curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) return fail<Bytes>("the update server answered " + std::to_string(status));
  return std::move(download.body);
}

std::string platform() {
  utsname u{};
  ::uname(&u);
  return std::string(kOsName) + "-" + u.machine;
}

// Writes `bytes` beside `program`, with its mode, flushed to disk, then renames it over the
// program, so the program file is either the old one or the whole new one.
Result<bool> replace_program(const std::filesystem::path& program, const std::vector<unsigned char>& bytes) {
  struct stat current {};
  if (::stat(program.c_str(), &current) != 0) return fail<bool>(std::string("the program file cannot be read: ") + std::strerror(errno));
  std::string temporary = (program.parent_path() / ".kelvora-update-XXXXXX").string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail<bool>(std::string("the update cannot be written: ") + std::strerror(errno));
  auto failed = [&](const char* what) {
    const std::string why = std::string(what) + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail<bool>(why);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed("the update cannot be written: ");
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, current.st_mode & 07777) != 0) return failed("the update cannot be made runnable: ");
  if (::fsync(fd) != 0) return failed("the update cannot be flushed: ");
  ::close(fd);
  if (::rename(temporary.c_str(), program.c_str()) != 0) {
    const std::string why = std::string("the update cannot replace the program: ") + std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail<bool>(why);
  }
  if (const int dir = ::open(program.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

struct UpdaterState {
  ::context::UpdaterConfig config;
  std::mutex mutex;
  std::optional<UpdateOffer> offer;  // what the last check found
};

Result<Json> check(UpdaterState& state, App& app) {
  if (!state.config.active || state.config.endpoints.empty()) return fail<Json>("updates are turned off");
  const std::string endpoint = setting(app, "KELVORA_TEST_UPDATE_ENDPOINT", state.config.endpoints.front());
  auto manifest = fetch(app, endpoint, kManifestTimeoutSeconds);
  if (!manifest) return fail<Json>(manifest.error());
  auto found = find_update(std::string_view(reinterpret_cast<const char*>(manifest->data()), manifest->size()), platform(),
                           app.context().identity->version);
  if (!found) return fail<Json>(found.error());
  std::lock_guard lock(state.mutex);
  state.offer = *found;
  if (!state.offer) return Json();
  return Json{{"version", state.offer->version}, {"currentVersion", app.context().identity->version}};
}

Result<Json> download_and_install(UpdaterState& state, App& app) {
  std::optional<UpdateOffer> offer;
  {
    std::lock_guard lock(state.mutex);
    offer = state.offer;
  }
  if (!offer) return fail<Json>("no update has been found to install");
  // Refused before anything is downloaded when it could never be accepted.
  const std::string key = setting(app, "KELVORA_TEST_UPDATE_PUBKEY", state.config.pubkey);
  if (key.empty()) return fail<Json>(std::string(kUpdateNoSigningKey));
  if (offer->signature.empty()) return fail<Json>(std::string(kUpdateUnsigned));

  const auto send = [&app](std::string_view event, Json data) {
    try {
      app.run_on_main_and_wait([&] { app.emit(kDownloadEvent, Json{{"event", event}, {"data", std::move(data)}}); });
    } catch (const MainLoopEnded&) {
      // The page is gone; the download goes on.
    }
  };
  Download download;
  download.on_start = [&](std::optional<double> length) {
    send("Started", Json{{"contentLength", length ? Json(*length) : Json()}});
  };
  download.on_chunk = [&](std::size_t length) { send("Progress", Json{{"chunkLength", length}}); };
  auto package = fetch(app, offer->url, 0, std::move(download));
  if (!package) return fail<Json>(package.error());
  send("Finished", Json::object());

  if (const auto refusal = refuse_update_package(*package, offer->signature, key)) return fail<Json>(std::string(*refusal));
  if (program_file().empty()) return fail<Json>("the program file cannot be found");
  auto replaced = replace_program(program_file(), *package);
  if (!replaced) return fail<Json>(replaced.error());
  KELVORA_LOG(log::Level::info, "updater", "installed version " + offer->version);
  return Json();
}

}  // namespace

Service updater(const ::context::UpdaterConfig& config) {
  auto state = std::make_shared<UpdaterState>();
  state->config = config;
  return Service{"updater",
                 {command<bool>("check", args::none, [state](bool, App& app) { return check(*state, app); }),
                  command<bool>("download_and_install", args::none,
                                [state](bool, App& app) { return download_and_install(*state, app); })},
                 [config](App&) {
                   curl_global_init(CURL_GLOBAL_DEFAULT);
                   // A build without a signing key can never accept a package, so say so at start.
                   if (config.active && config.pubkey.empty())
                     KELVORA_LOG(log::Level::warn, "updater", "no update-signing key configured: every update will be refused");
                   return InitOutcome::proceed();
                 },
                 nullptr};
}

}  // namespace webview_shell::services
