#include "bridge_protocol.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::decode_bridge_message;
using shell::json;

const std::string kSecret(64, 'a');

std::string message(const json& fields) { return fields.dump(); }

TEST(DecodeBridgeMessage, AcceptsTheBridgesOwnMessages) {
  struct Case {
    std::string text;
    uint64_t id;
    std::string command;
    json args;
  } cases[] = {
      {R"({"secret":")" + kSecret + R"(","id":1,"command":"fs.readTextFile","args":{"path":"/tmp/a"}})", 1,
       "fs.readTextFile", {{"path", "/tmp/a"}}},
      {R"({"secret":")" + kSecret + R"(","id":42,"command":"abort_build","args":{}})", 42, "abort_build",
       json::object()},
      // Missing or null args mean no arguments.
      {R"({"secret":")" + kSecret + R"(","id":7,"command":"x"})", 7, "x", json::object()},
      {R"({"secret":")" + kSecret + R"(","id":7,"command":"x","args":null})", 7, "x", json::object()},
      // Key order does not matter once parsed.
      {R"({"args":{"a":[1,2]},"command":"y","id":9007199254740991,"secret":")" + kSecret + R"("})",
       9007199254740991ull, "y", {{"a", {1, 2}}}},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_bridge_message(c.text, kSecret);
    ASSERT_TRUE(decoded.request) << c.text << ": " << decoded.error;
    EXPECT_EQ(decoded.request->id, c.id);
    EXPECT_EQ(decoded.request->command, c.command);
    EXPECT_EQ(decoded.request->args, c.args);
  }
}

TEST(DecodeBridgeMessage, RefusesMalformedMessagesAndAnswersOnlyProvenSenders) {
  const std::string head = R"({"secret":")" + kSecret + R"(","id":5,)";
  struct Case {
    std::string text;
    std::string error;
    std::optional<uint64_t> reply_id;
  } cases[] = {
      {"", "the bridge message is not valid JSON", std::nullopt},
      {"not json", "the bridge message is not valid JSON", std::nullopt},
      {"[1,2]", "the bridge message is not a JSON object", std::nullopt},
      {"\"text\"", "the bridge message is not a JSON object", std::nullopt},
      {R"({"id":1,"command":"x"})", "the bridge message does not carry the launch secret", std::nullopt},
      {message({{"secret", "wrong"}, {"id", 1}, {"command", "x"}}), "the bridge message does not carry the launch secret",
       std::nullopt},
      {message({{"secret", 12}, {"id", 1}, {"command", "x"}}), "the bridge message does not carry the launch secret",
       std::nullopt},
      {message({{"secret", kSecret + "a"}, {"id", 1}, {"command", "x"}}),
       "the bridge message does not carry the launch secret", std::nullopt},
      {message({{"secret", kSecret}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {message({{"secret", kSecret}, {"id", -1}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {message({{"secret", kSecret}, {"id", 1.5}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {message({{"secret", kSecret}, {"id", "1"}, {"command", "x"}}), "the bridge message has no id", std::nullopt},
      {head + R"("args":{}})", "the bridge message names no command", 5},
      {head + R"("command":"","args":{}})", "the bridge message names no command", 5},
      {head + R"("command":3,"args":{}})", "the bridge message names no command", 5},
      {head + R"("command":"x","args":[1]})", "invalid args for command `x`: expected a JSON object", 5},
      {head + R"("command":"x","args":"a"})", "invalid args for command `x`: expected a JSON object", 5},
      // Unparseable after a proven prefix (a lone surrogate, truncation): answered to the sender.
      {head + R"("command":"x","args":{"t":"\ud800"}})", "the bridge message is not valid JSON", 5},
      {head + R"("command":"x","args":{)", "the bridge message is not valid JSON", 5},
      // The prefix alone proves nothing when the secret in it is wrong.
      {R"({"secret":"wrong","id":5,"command":"x","args":{)", "the bridge message is not valid JSON", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_bridge_message(c.text, kSecret);
    EXPECT_FALSE(decoded.request) << c.text;
    EXPECT_EQ(decoded.error, c.error) << c.text;
    EXPECT_EQ(decoded.reply_id, c.reply_id) << c.text;
  }
}

TEST(DecodeBridgeMessage, RefusesHugeMessagesWithoutParsingThem) {
  std::string huge = R"({"secret":")" + kSecret + R"(","id":77,"command":"fs.writeFile","args":{"data":")";
  huge.append(shell::kMaxBridgeMessageBytes, 'A');
  huge += R"("}})";
  const auto decoded = decode_bridge_message(huge, kSecret);
  EXPECT_FALSE(decoded.request);
  EXPECT_EQ(decoded.error, "the bridge message is too large");
  EXPECT_EQ(decoded.reply_id, 77u);
  huge.replace(11, 1, "b");  // a byte of the secret
  EXPECT_EQ(decode_bridge_message(huge, kSecret).reply_id, std::nullopt);
}

TEST(DecodeBridgeMessage, DeepNestingIsRefusedOrAcceptedWithoutCrashing) {
  const std::string deep = R"({"secret":")" + kSecret + R"(","id":3,"command":"x","args":{"a":)" +
                           std::string(100000, '[') + std::string(100000, ']') + "}}";
  const auto decoded = decode_bridge_message(deep, kSecret);
  EXPECT_TRUE(decoded.request || decoded.reply_id == 3u);
}

TEST(DeliveryScript, KeepsOrderAndEscapesPayloads) {
  std::vector<shell::PageDelivery> batch;
  batch.push_back({shell::PageDelivery::Kind::Event, 0, true, "build_progress", {{"line", "</script>\u2028'\""}}});
  batch.push_back({shell::PageDelivery::Kind::Answer, 12, true, "", {{"ok", 1}}});
  batch.push_back({shell::PageDelivery::Kind::Answer, 13, false, "", "command x not found"});
  batch.push_back({shell::PageDelivery::Kind::Event, 0, true, "bad\xff", std::string("\xc3\x28")});
  EXPECT_EQ(shell::delivery_script(batch),
            "window.__QUILLO_DELIVER__&&window.__QUILLO_DELIVER__(["
            R"([1,"build_progress",{"line":"</script>)"
            "\u2028"
            R"('\""}],)"
            R"([0,12,true,{"ok":1}],)"
            R"([0,13,false,"command x not found"],)"
            "[1,\"bad\xEF\xBF\xBD\",\"\xEF\xBF\xBD(\"]"
            "]);void 0;");
}

TEST(BridgeUserScript, CarriesTheSecretAndTheLocalFilePrefix) {
  const std::string script = shell::bridge_user_script(kSecret);
  EXPECT_NE(script.find("var secret = '" + kSecret + "';"), std::string::npos);
  EXPECT_NE(script.find("'quillo://localfile/" + kSecret + "/'"), std::string::npos);
  EXPECT_NE(script.find("handlers['quillo']"), std::string::npos);
  EXPECT_EQ(script.find('@'), std::string::npos) << "an unfilled placeholder";
}

}  // namespace
