/*
 * Pins down how text posted by the page becomes a request, and what the script injected for that
 * page must contain. A message is the launch secret followed directly by JSON text; decoding it
 * gives either a request with id, command and args, or an error text plus, when the secret matched
 * and an id could be read, the id to answer. The refusal cases compare error texts exactly, so
 * they also fix which error wins when several apply. The last test searches the generated script
 * for the two secrets it is built from.
 */
#include "bridge_protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::decode_bridge_message;
using shell::json;

// A run of 63 or 65 letters `a` differs from this value only in length, which the cases below use
// for a secret one character short or followed by one letter too many.
const std::string kSecret(64, 'a');

// What the page's bridge posts: the secret, then the JSON text.
std::string signed_message(const json& fields) { return kSecret + fields.dump(); }

TEST(DecodeBridgeMessage, AcceptsTheBridgesOwnMessages) {
  struct Case {
    std::string text;
    // The largest case, 9007199254740991, is 2^53 - 1, the top of the range in which a JavaScript
    // number holds every integer exactly; it must come through without rounding.
    uint64_t id;
    std::string command;
    json args;
  } cases[] = {
      {kSecret + R"({"id":1,"command":"fs.readTextFile","args":{"path":"/tmp/a"}})",
       1,
       "fs.readTextFile",
       {{"path", "/tmp/a"}}},
      {kSecret + R"({"id":42,"command":"abort_build","args":{}})", 42, "abort_build", json::object()},
      // Missing or null args mean no arguments.
      {kSecret + R"({"id":7,"command":"x"})", 7, "x", json::object()},
      {kSecret + R"({"id":7,"command":"x","args":null})", 7, "x", json::object()},
      // Key order does not matter once parsed.
      {kSecret + R"({"args":{"a":[1,2]},"command":"y","id":9007199254740991})",
       9007199254740991ull,
       "y",
       {{"a", {1, 2}}}},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_bridge_message(c.text, kSecret);
    // ASSERT leaves the test here on a refusal, because the lines below dereference the request.
    ASSERT_TRUE(decoded.request) << c.text << ": " << decoded.error;
    EXPECT_EQ(decoded.request->id, c.id);
    EXPECT_EQ(decoded.request->command, c.command);
    EXPECT_EQ(decoded.request->args, c.args);
  }
}

TEST(DecodeBridgeMessage, RefusesMalformedMessagesAndAnswersOnlyProvenSenders) {
  // An object left open after its id: each case that uses it adds the remaining fields and the
  // closing brace, except the truncated one, which stays open on purpose.
  const std::string head = kSecret + R"({"id":5,)";
  const std::string no_secret = "the bridge message does not carry the launch secret";
  struct Case {
    std::string text;
    std::string error;
    // Empty when the secret is not proven or no usable id was found. The value 5 is also expected
    // for text that does not parse, so the id has to be recoverable without a complete JSON value.
    std::optional<uint64_t> reply_id;
  } cases[] = {
      {"", no_secret, std::nullopt},
      {"not json", no_secret, std::nullopt},
      {R"({"id":1,"command":"x"})", no_secret, std::nullopt},
      // The secret inside the JSON, as a field, is not the envelope.
      {json({{"secret", kSecret}, {"id", 1}, {"command", "x"}}).dump(), no_secret, std::nullopt},
      {std::string(kSecret.size() - 1, 'a'), no_secret, std::nullopt},
      {std::string(kSecret.size(), 'b') + R"({"id":1,"command":"x"})", no_secret, std::nullopt},
      {"b" + kSecret.substr(1) + R"({"id":1,"command":"x"})", no_secret, std::nullopt},
      {kSecret, "the bridge message is not valid JSON", std::nullopt},
      {kSecret + "not json", "the bridge message is not valid JSON", std::nullopt},
      {kSecret + "[1,2]", "the bridge message is not a JSON object", std::nullopt},
      {kSecret + "\"text\"", "the bridge message is not a JSON object", std::nullopt},
      // One character more belongs to the JSON text, which then does not parse.
      {kSecret + "a" + R"({"id":1,"command":"x"})", "the bridge message is not valid JSON", std::nullopt},
      {signed_message({{"command", "x"}}), "the bridge message has no id", std::nullopt},
      {signed_message({{"id", -1}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {signed_message({{"id", 1.5}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {signed_message({{"id", "1"}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {head + R"("args":{}})", "the bridge message names no command", 5},
      {head + R"("command":"","args":{}})", "the bridge message names no command", 5},
      {head + R"("command":3,"args":{}})", "the bridge message names no command", 5},
      {head + R"("command":"x","args":[1]})", "invalid args for command `x`: expected a JSON object", 5},
      {head + R"("command":"x","args":"a"})", "invalid args for command `x`: expected a JSON object", 5},
      // Unparseable after a proven prefix (a lone surrogate, truncation): answered to the sender.
      {head + R"("command":"x","args":{"t":"\ud800"}})", "the bridge message is not valid JSON", 5},
      {head + R"("command":"x","args":{)", "the bridge message is not valid JSON", 5},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_bridge_message(c.text, kSecret);
    EXPECT_FALSE(decoded.request) << c.text;
    EXPECT_EQ(decoded.error, c.error) << c.text;
    EXPECT_EQ(decoded.reply_id, c.reply_id) << c.text;
  }
  // Every string starts with the empty string, so a bare prefix comparison would accept this
  // message; an empty expected secret has to refuse instead.
  EXPECT_EQ(decode_bridge_message(R"({"id":1,"command":"x"})", "").error, no_secret) << "no secret, no bridge";
}

TEST(DecodeBridgeMessage, RefusesHugeMessagesWithoutParsingThem) {
  std::string huge = kSecret + R"({"id":77,"command":"fs.writeFile","args":{"data":")";
  // The filler alone is as long as the limit, so with the secret and the JSON around it the
  // message is over the limit whatever that constant is.
  huge.append(shell::kMaxBridgeMessageBytes, 'A');
  huge += R"("}})";
  const auto decoded = decode_bridge_message(huge, kSecret);
  EXPECT_FALSE(decoded.request);
  EXPECT_EQ(decoded.error, "the bridge message is too large");
  EXPECT_EQ(decoded.reply_id, 77u);
  // Swapping one character keeps the length, so the message is still too large, yet the missing
  // secret is what gets reported and the id 77 is withheld.
  huge.replace(3, 1, "b");  // a byte of the secret
  const auto unsigned_huge = decode_bridge_message(huge, kSecret);
  EXPECT_EQ(unsigned_huge.error, "the bridge message does not carry the launch secret");
  EXPECT_EQ(unsigned_huge.reply_id, std::nullopt);
  // What a frame can post without the secret: refused unparsed, whatever it holds.
  EXPECT_EQ(decode_bridge_message(std::string(60u << 20, '['), kSecret).error,
            "the bridge message does not carry the launch secret");
}

TEST(DecodeBridgeMessage, DeepNestingIsRefusedOrAcceptedWithoutCrashing) {
  // The brackets balance and the JSON is well formed, so only its depth of 100000 arrays can be a
  // reason to refuse it.
  const std::string deep =
      kSecret + R"({"id":3,"command":"x","args":{"a":)" + std::string(100000, '[') + std::string(100000, ']') + "}}";
  const auto decoded = decode_bridge_message(deep, kSecret);
  // Both outcomes pass, but a refusal must still name id 3 so that the caller gets an answer.
  EXPECT_TRUE(decoded.request || decoded.reply_id == 3u);
}

TEST(BridgeUserScript, CarriesTheSecretAndTheLocalFilePrefixWithItsOwnSecret) {
  // A different letter from the bridge secret, so the searches below can tell which of the two
  // ended up where.
  const std::string file_secret(64, 'f');
  const std::string script = shell::bridge_user_script(kSecret, file_secret);
  EXPECT_NE(script.find("var secret = '" + kSecret + "';"), std::string::npos);
  EXPECT_NE(script.find("'quillo://localfile/" + file_secret + "/'"), std::string::npos);
  EXPECT_EQ(script.find("quillo://localfile/" + kSecret), std::string::npos);
  EXPECT_NE(script.find("handlers['quillo']"), std::string::npos);
  // This holds for the whole script text: an `@` anywhere in it, even in a script comment, fails
  // the test.
  EXPECT_EQ(script.find('@'), std::string::npos) << "an unfilled placeholder";
}

}  // namespace
