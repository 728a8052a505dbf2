// Any JSON for the build arguments gets an answer, never a crash: a bounded, deterministic
// stream of random documents (and a few hostile shapes) through both argument paths.
#include <gtest/gtest.h>

#include <random>

#include "packaging/arg_value.hpp"
#include "packaging/build_args.hpp"

namespace quillo::packaging {
namespace {

// Builds JSON that is always well formed, so whatever is rejected is rejected for its shape and
// not its syntax.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  // The path's value starts at depth 3, so it can nest less deeply than the steps.
  std::string document() { return R"({"steps": )" + value(0) + R"(, "installerPath": )" + value(3) + "}"; }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string text() {
    // The escapes are JSON text and are decoded by the parser under test. The 11 entries must
    // match the pick(11) below.
    static const char* pieces[] = {"a",   "phase",   "program",        "args",    "\\u0000", "\\\"",
                                   "\\n", "\\u00e9", "\\ud83d\\ude00", "\\u001f", "C:\\\\x"};
    std::string s = "\"";
    for (int i = pick(5); i > 0; --i) s += pieces[pick(11)];
    return s + "\"";
  }

  std::string value(int depth) {
    // Beyond depth 6 only kinds 0 to 5 remain, which are scalars, so the recursion ends.
    const int kind = depth > 6 ? pick(6) : pick(9);
    switch (kind) {
      case 0:
        return "null";
      case 1:
        return pick(2) ? "true" : "false";
      case 2:
        // Shifts the generator's unsigned 32-bit range to -2^31 up to 2^31 - 1.
        return std::to_string(static_cast<int64_t>(rng_()) - (1ll << 31));
      case 3:
        return pick(2) ? "1.5e300" : "-0.000123";
      case 4:
      case 5:
        return text();
      case 6:
      case 7: {
        std::string s = "[";
        // Counts down so that the last element, at i = 1, gets no comma; a count of 0 gives an
        // empty array.
        for (int i = pick(5); i > 0; --i) s += value(depth + 1) + (i > 1 ? "," : "");
        return s + "]";
      }
      default: {
        static const char* keys[] = {"phase", "program", "args", "Phase", "x"};
        // Keys are drawn with repetition, so an object can hold the same one twice.
        std::string s = "{";
        for (int i = pick(5); i > 0; --i)
          s += std::string("\"") + keys[pick(5)] + "\":" + value(depth + 1) + (i > 1 ? "," : "");
        return s + "}";
      }
    }
  }

  std::mt19937 rng_;
};

void check(const Result<PackageCanvasArgs>& r) {
  if (failed(r)) {
    // Searching backwards from position 0 tests for a prefix only.
    EXPECT_EQ(error_of(r).rfind("invalid args `", 0), 0u) << error_of(r);
  }
}

TEST(BuildArgsFuzz, RandomDocumentsAlwaysAnswer) {
  Generator gen(20261215);
  for (int i = 0; i < 20000; ++i) {
    const std::string doc = gen.document();
    // Prints the document along with a failure.
    SCOPED_TRACE(doc);
    const auto from_text = ArgValue::from_text(doc);
    ASSERT_TRUE(from_text);
    check(read_package_canvas_args(*from_text));
    check(read_package_canvas_args(ArgValue::from_json(shell::json::parse(doc))));
  }
}

TEST(BuildArgsFuzz, HostileShapes) {
  // Nested 50000 levels deep, which a reader recursing once per level might not survive.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  const std::string deep_in_step = R"({"steps": [["p", "x", )" + deep + "]]}";
  std::string huge = R"({"steps": [)";
  for (int i = 0; i < 50000; ++i) huge += R"(["p", "/bin/true", []],)";
  // The odd element comes last, after 50000 regular steps have been read.
  huge += R"(7], "installerPath": "/"})";
  const std::string nul = R"({"steps": [["p\u0000", "x\u0000y", ["\u0000"]]], "installerPath": "a\u0000b"})";

  for (const std::string* doc : std::vector<const std::string*>{&deep, &deep_in_step, &huge, &nul}) {
    const auto tree = ArgValue::from_text(*doc);
    ASSERT_TRUE(tree);
    check(read_package_canvas_args(*tree));
    check(read_package_canvas_args(ArgValue::from_json(shell::json::parse(*doc))));
  }
  // Broken syntax and invalid UTF-8 give no tree at all, unlike the odd shapes above.
  EXPECT_FALSE(ArgValue::from_text("{\"steps\": [")) << "broken text";
  EXPECT_FALSE(ArgValue::from_text("\"\xff\""));
}

}  // namespace
}  // namespace quillo::packaging
