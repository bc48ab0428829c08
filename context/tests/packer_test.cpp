/*
 * Packs small in-memory file lists and compares the results with expected values. The two helpers
 * are tested first, the hash source for a script's text and the scan for inline scripts in HTML.
 * The blob tests then lean on them and build their expected hashes with script_hash itself. A
 * packed blob is read back through AssetTable, so the packer and the reader are held to one
 * format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "context/assets.hpp"
#include "pack.hpp"

namespace {

using context::packer::inline_scripts;
using context::packer::script_hash;

TEST(ScriptHash, IsTheQuotedBase64Sha256Source) {
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

struct InlineCase {
  const char* name;
  const char* html;
  std::vector<std::string_view> scripts;
};

void PrintTo(const InlineCase& c, std::ostream* os) { *os << c.name; }

class InlineScripts : public testing::TestWithParam<InlineCase> {};

TEST_P(InlineScripts, AreTheExactTextsOfScriptsWithoutSrc) {
  EXPECT_EQ(inline_scripts(GetParam().html), GetParam().scripts);
}

// A script counts as external as soon as a src attribute is present, even without a value, and
// data-src is not src. An empty script still yields one entry, the empty text, while an
// unterminated one yields none.
INSTANTIATE_TEST_SUITE_P(
    Pages, InlineScripts,
    testing::Values(
        InlineCase{"two_in_order", "<head><script>a()</script></head><body><script id=\"x\">\n b() </script>",
                   {"a()", "\n b() "}},
        InlineCase{"external_skipped", "<script src=\"/c.js\" async=\"\"></script><script>d()</script>", {"d()"}},
        InlineCase{"src_without_value", "<script async src></script>", {}},
        InlineCase{"data_src_is_not_src", "<script data-src=\"x\">e()</script>", {"e()"}},
        InlineCase{"quoted_gt_in_attribute", "<script id='a>b'>f()</script>", {"f()"}},
        InlineCase{"upper_case_tags", "<SCRIPT>g()</SCRIPT>", {"g()"}},
        InlineCase{"markup_inside_text", "<script>var s = \"<div>\";</script>", {"var s = \"<div>\";"}},
        InlineCase{"other_element_named_alike", "<scripts>h()</scripts>", {}},
        InlineCase{"empty_script", "<script></script>", {""}},
        InlineCase{"unterminated", "<script>i()", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Pack, HashesEveryScriptFileAndEveryInlineScriptOfEachPage) {
  const std::string page = "<html><script>one()</script><script src=\"/a.js\"></script><script>two()</script></html>";
  auto blob = context::packer::pack({{"/b.js", "b"},
                                     {"/a.js", "a"},
                                     {"/index.html", page},
                                     {"/other.html", "<p>no scripts</p>"},
                                     {"/index.txt", "payload"},
                                     {"/empty.css", ""}});
  ASSERT_TRUE(blob.has_value());
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(blob->data()), blob->size());
  auto table = context::AssetTable::parse(bytes);
  ASSERT_TRUE(table.has_value());

  EXPECT_EQ(table->count(), 6u);
  // The input gives /b.js before /a.js, yet the hash of a is expected first, so the order does not
  // follow the input. The expected views point into temporary strings that last until the
  // comparison ends; a named vector of them would dangle.
  EXPECT_EQ(table->global_script_hashes(), (std::vector<std::string_view>{script_hash("a"), script_hash("b")}));
  auto own = table->page_script_hashes("/index.html");
  EXPECT_EQ(std::vector<std::string_view>(own.begin(), own.end()),
            (std::vector<std::string_view>{script_hash("one()"), script_hash("two()")}));
  EXPECT_TRUE(table->page_script_hashes("/other.html").empty());

  // The empty stylesheet is in the list because decompressing to nothing has to count as success.
  for (const char* path : {"/index.html", "/empty.css", "/index.txt"}) {
    const auto* asset = table->find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_TRUE(context::decompress(*asset).has_value()) << path;
  }
  EXPECT_EQ(*context::decompress(*table->find("/index.html")), page);
}

TEST(Pack, TruncatedBlobIsRefused) {
  auto blob = context::packer::pack({{"/a.js", "a"}, {"/index.html", "<script>x</script>"}});
  ASSERT_TRUE(blob.has_value());
  // The cuts lose one byte, lose ten, and keep just the first twelve; parse must refuse each of
  // them rather than return a partial table.
  for (std::size_t cut : {blob->size() - 1, blob->size() - 10, std::size_t{12}}) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(blob->data()), cut);
    EXPECT_FALSE(context::AssetTable::parse(bytes).has_value()) << cut;
  }
}

}  // namespace
