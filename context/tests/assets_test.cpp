/*
 * Checks the blob built into the program against the packer's own functions, and checks that the
 * parser turns down broken input.
 */
#include <gtest/gtest.h>

#include "context/assets.hpp"
#include "pack.hpp"

namespace {

TEST(EmbeddedAssets, HoldTheStartPageDecompressedIntact) {
  const auto& table = context::embedded_assets();
  ASSERT_GT(table.count(), 0u);
  const auto* index = table.find("/index.html");
  ASSERT_NE(index, nullptr);
  auto html = context::decompress(*index);
  ASSERT_TRUE(html.has_value());
  EXPECT_EQ(html->size(), index->size);
  EXPECT_NE(html->find("<html"), std::string::npos);
}

// Hashes are compared position by position, so their order must follow the scripts in the page.
// Requiring at least one script keeps the final loop from passing without comparing anything.
TEST(EmbeddedAssets, CarryTheHashOfEveryInlineScriptOfTheStartPage) {
  const auto& table = context::embedded_assets();
  EXPECT_FALSE(table.global_script_hashes().empty());
  auto html = context::decompress(*table.find("/index.html"));
  ASSERT_TRUE(html.has_value());
  const auto scripts = context::packer::inline_scripts(*html);
  ASSERT_FALSE(scripts.empty());
  const auto hashes = table.page_script_hashes("/index.html");
  ASSERT_EQ(hashes.size(), scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i) EXPECT_EQ(hashes[i], context::packer::script_hash(scripts[i]));
}

TEST(AssetTable, RefusesMalformedBlobs) {
  // After the four letters come the little-endian numbers 2 and 5, then one lone byte, too short
  // even for the 4-byte length that put_str writes first.
  const std::uint8_t garbage[] = {'K', 'L', 'V', 'A', 2, 0, 0, 0, 5, 0, 0, 0, 200};
  EXPECT_FALSE(context::AssetTable::parse(garbage).has_value());
  const std::uint8_t wrong_magic[] = {'X', 'L', 'V', 'A', 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(context::AssetTable::parse(wrong_magic).has_value());
}

}  // namespace
