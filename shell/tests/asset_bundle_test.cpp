/*
 * Packs files into a blob in memory and checks what the bundle made from it gives back, for a
 * whole blob and for damaged ones.
 */
#include "shell/asset_bundle.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_blob.hpp"

namespace {

using test_blob::blob;
using test_blob::bundle_of;

TEST(AssetBundle, ReadsBackEveryFile) {
  const std::string b = blob({{"/index.html", "<!doctype html>"}, {"/empty.txt", ""}});
  const auto bundle = bundle_of(b);
  EXPECT_EQ(bundle.size(), 2u);
  EXPECT_EQ(bundle.read("/index.html"), "<!doctype html>");
  // An empty file reads as an empty string, unlike a missing path, which has no value.
  EXPECT_EQ(bundle.read("/empty.txt"), "");
  EXPECT_FALSE(bundle.read("/missing").has_value());
}

TEST(AssetBundle, MalformedBlobsAreEmpty) {
  const std::string good = blob({{"/a", "abc"}});
  for (const std::string& bad :
       {std::string(), std::string("QASSETS0") + good.substr(8), good.substr(0, 20), good.substr(0, good.size() - 1)}) {
    EXPECT_EQ(bundle_of(bad).size(), 0u) << bad.size();
  }
}

}  // namespace
