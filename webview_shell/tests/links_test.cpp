/*
 * Checks which link texts is_openable_link accepts, using a table of accepted and refused
 * examples.
 */
#include <gtest/gtest.h>

#include "webview_shell/links.hpp"

namespace {

// Upper-case schemes count as well. A web link needs its two slashes, so "https:example.com" is
// refused, while mailto and tel links have none.
TEST(OpenableLinks, OnlyWebMailAndPhoneLinks) {
  struct Case {
    const char* url;
    bool openable;
  } cases[] = {
      {"https://kelvora.app/help", true}, {"http://192.168.1.20:8080/", true}, {"HTTPS://EXAMPLE.COM", true},
      {"mailto:support@kelvora.app", true}, {"tel:+2348012345678", true},
      {"https:example.com", false},       {"file:///etc/passwd", false},      {"javascript:alert(1)", false},
      {"kelvora://localhost/index.html", false}, {"ftp://example.com", false}, {"smb://server/share", false},
      {"/usr/bin/xterm", false},          {"", false},                        {"data:text/html,hi", false}};
  for (const auto& c : cases) EXPECT_EQ(webview_shell::is_openable_link(c.url), c.openable) << c.url;
}

}  // namespace
