/*
 * Packs a small site once, then asks serve() for single addresses and checks the status, body,
 * type and headers of the answers. A path is looked up in the asset table, and one that is not
 * found ends at the start page; an HTML page also gets a policy header built from script hashes.
 * The fixture's blob and table are shared by its tests and only read. The tests at the end work
 * without the fixture, one on nonces and one on a table with no start page.
 */
#include <gtest/gtest.h>

#include <span>

#include "context/serving.hpp"
#include "pack.hpp"

namespace {

using context::packer::script_hash;

constexpr std::string_view kOrigin = "kelvora://localhost";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
// The explicit length is needed: the literal starts with a zero byte, so a plain conversion from
// const char* would give an empty string.
const std::string kWasm = std::string("\0asm\1\0\0\0", 8);

// A small export: two pages with inline scripts, a chunk, payloads and typed files.
class Serving : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    blob_ = new std::string(*context::packer::pack({
        {"/index.html", "<html><script>start()</script><script>boot()</script></html>"},
        {"/settings/data.html", "<html><script>data()</script></html>"},
        {"/settings/data.txt", "1:payload"},
        {"/_next/static/chunks/main.js", "console.log(1)"},
        {"/favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
        {"/logo.png", kPng},
        {"/sql-wasm.wasm", kWasm},
        {"/fonts/inter.woff2", "wOF2....."},
        {"/pdf.worker.ts", "self.onmessage = () => {}"},
        {"/docs/index.html", "<p>docs</p>"},
        {"/a b.txt", "spaced"},
    }));
    table_ = new context::AssetTable(*context::AssetTable::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(blob_->data()), blob_->size())));
  }
  // The table was parsed from a span over the blob's bytes, so it goes first.
  static void TearDownTestSuite() {
    delete table_;
    delete blob_;
  }

  static context::Answer get(std::string_view uri, bool development = false) {
    return context::serve(*table_, context::ContentPolicy::configured(development), kOrigin, uri);
  }

  // Returns a pointer into the answer, or null when the header is missing. The pointer is valid
  // only while the answer lives, and the name must match in exact case.
  static const std::string* header(const context::Answer& answer, std::string_view name) {
    // Must bind by reference: with a copy, &value would point at a loop variable that is gone on
    // return.
    for (const auto& [key, value] : answer.headers)
      if (key == name) return &value;
    return nullptr;
  }

  static inline std::string* blob_ = nullptr;
  static inline context::AssetTable* table_ = nullptr;
};

struct Route {
  const char* uri;
  const char* body;
  const char* type;
};

// For /settings/data the exact path fails and /settings/data.html is found; /docs gets as far as
// /docs/index.html. An address that finds nothing or belongs to another origin gets the start page
// with status 200, not an error. The localhostile case is there because the origin is a plain text
// prefix of it.
TEST_F(Serving, ResolvesPathThenHtmlThenIndexThenStartPage) {
  // Must outlive routes, which keeps only its c_str() pointer.
  const std::string start = "<html><script>start()</script><script>boot()</script></html>";
  const Route routes[] = {
      {"kelvora://localhost/settings/data", "<html><script>data()</script></html>", "text/html"},
      {"kelvora://localhost/settings/data/", "<html><script>data()</script></html>", "text/html"},
      {"kelvora://localhost/settings/data.txt?_rsc=abc", "1:payload", "text/plain"},
      {"kelvora://localhost/settings/data.txt#frag", "1:payload", "text/plain"},
      {"kelvora://localhost/docs", "<p>docs</p>", "text/html"},
      {"kelvora://localhost/a%20b.txt", "spaced", "text/plain"},
      {"kelvora://localhost/no/such/route", start.c_str(), "text/html"},
      {"kelvora://localhost/", start.c_str(), "text/html"},
      {"kelvora://localhost", start.c_str(), "text/html"},
      {"kelvora://localhostile/settings/data", start.c_str(), "text/html"},
      {"https://example.com/settings/data", start.c_str(), "text/html"},
      {"kelvora://localhost/%ff%fe", start.c_str(), "text/html"},
      {"kelvora://localhost/../index.html", start.c_str(), "text/html"},
  };
  for (const Route& route : routes) {
    const auto answer = get(route.uri);
    EXPECT_EQ(answer.status, 200) << route.uri;
    EXPECT_EQ(answer.body, route.body) << route.uri;
    EXPECT_EQ(answer.content_type, route.type) << route.uri;
    const std::string* origin = header(answer, "Access-Control-Allow-Origin");
    ASSERT_NE(origin, nullptr) << route.uri;
    EXPECT_EQ(*origin, kOrigin);
  }
}

TEST_F(Serving, TypesBySignatureThenExtension) {
  const std::pair<const char*, const char*> types[] = {
      {"kelvora://localhost/_next/static/chunks/main.js", "text/javascript"},
      {"kelvora://localhost/favicon.svg", "image/svg+xml"},
      {"kelvora://localhost/logo.png", "image/png"},
      {"kelvora://localhost/sql-wasm.wasm", "application/wasm"},
      {"kelvora://localhost/fonts/inter.woff2", "font/woff2"},
      {"kelvora://localhost/settings/data.txt", "text/plain"},
      {"kelvora://localhost/pdf.worker.ts", "text/html"},
  };
  for (const auto& [uri, type] : types) {
    const auto answer = get(uri);
    EXPECT_EQ(answer.content_type, type) << uri;
    ASSERT_NE(header(answer, "Content-Type"), nullptr) << uri;
    EXPECT_EQ(*header(answer, "Content-Type"), type) << uri;
    // The .ts file is typed text/html and still gets no policy, so this header does not follow
    // from the content type alone.
    EXPECT_EQ(header(answer, "Content-Security-Policy"), nullptr) << uri;
  }
}

TEST_F(Serving, HtmlCarriesThePolicyWithAllGlobalHashesThenItsOwn) {
  const auto answer = get("kelvora://localhost/settings/data");
  const std::string* policy = header(answer, "Content-Security-Policy");
  ASSERT_NE(policy, nullptr);
  // The closing "; " pins the end of the directive: the one global script, then the page's own
  // inline script, and nothing more.
  const std::string script_src = "script-src 'self' 'wasm-unsafe-eval' " + script_hash("console.log(1)") + " " +
                                 script_hash("data()") + "; ";
  EXPECT_NE(policy->find(script_src), std::string::npos) << *policy;
  // The start page's inline hashes stay out, since an inline script is admitted only on the page
  // that contains it.
  EXPECT_EQ(policy->find(script_hash("start()")), std::string::npos);
  EXPECT_EQ(policy->rfind("default-src 'self'; ", 0), 0u);
  EXPECT_NE(policy->find("; frame-src 'none'; object-src 'none'; base-uri 'self'; form-action 'self'"),
            std::string::npos);

  // The fallback carries the policy of the page that is really sent, with its inline hashes in
  // document order.
  const auto start = get("kelvora://localhost/unknown");
  const std::string* start_policy = header(start, "Content-Security-Policy");
  ASSERT_NE(start_policy, nullptr);
  EXPECT_NE(start_policy->find(script_hash("start()") + " " + script_hash("boot()")), std::string::npos);
}

TEST_F(Serving, OnlyDevelopmentAdmitsTheTestDomain) {
  // Copied into a string at once, because header() points into an answer that is destroyed at the
  // end of the statement.
  const std::string release = *header(get("kelvora://localhost/"), "Content-Security-Policy");
  const std::string development = *header(get("kelvora://localhost/", true), "Content-Security-Policy");
  const std::string loopback = "connect-src 'self' ipc: http://ipc.localhost https: http://localhost:* "
                               "http://127.0.0.1:* http://10.0.2.2:* ws://localhost:*";
  // A "; " right after the shared list proves that the release policy adds nothing to it; the
  // development list has one more origin before that mark. KELVORA_DEV_TEST_ORIGIN must expand to
  // a string literal, as it is joined with its neighbours at compile time.
  EXPECT_NE(release.find(loopback + "; "), std::string::npos) << release;
  EXPECT_NE(development.find(loopback + " " KELVORA_DEV_TEST_ORIGIN "; "), std::string::npos) << development;
}

TEST(ServingPolicy, GivesEveryNoncePlaceholderItsOwnNonce) {
  const auto policy = context::ContentPolicy::configured(false);
  std::string page = "<script nonce=\"__KELVORA_SCRIPT_NONCE__\"></script><script nonce=\"__KELVORA_SCRIPT_NONCE__\">";
  // The call rewrites the placeholders in page itself besides returning the header, so page cannot
  // be const.
  const std::string header = policy.render_for_page(page, {});
  EXPECT_EQ(page.find("__KELVORA"), std::string::npos);
  const auto first = header.find("'nonce-");
  ASSERT_NE(first, std::string::npos);
  const auto second = header.find("'nonce-", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Each search starts one past the opening quote to reach the closing one, so whole nonces are
  // compared and not just their common prefix.
  EXPECT_NE(header.substr(first, header.find('\'', first + 1) - first),
            header.substr(second, header.find('\'', second + 1) - second));
}

// The table holds no HTML at all, so the fallback fails too. The body names the path that was
// asked for, without its leading slash, and not the start page.
TEST(ServingFailure, MissingStartPageAnswers500WithThePath) {
  auto blob = *context::packer::pack({{"/a.js", "a"}});
  auto table = *context::AssetTable::parse(std::span(reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()));
  const auto answer = context::serve(table, context::ContentPolicy::configured(false), kOrigin,
                                     "kelvora://localhost/settings/data");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.content_type, "text/plain");
  EXPECT_EQ(answer.body, "asset not found: settings/data");
}

}  // namespace
