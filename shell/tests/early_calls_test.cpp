/*
 * Checks a store of calls started before the page asks for them. The work is added with a command,
 * arguments and a start time and is settled through the returned responder; a later equal call
 * takes that result over, whichever of the two comes first. When take returns false, the caller's
 * responder is left alone and the caller must do the work itself.
 */
#include "early_calls.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using shell::EarlyCalls;
using shell::json;
using shell::Responder;

// Records the answer given to a responder; `ok` stays empty until then. The responder points back
// to this object, which therefore has to stay in place and outlive it.
struct Heard {
  std::optional<bool> ok;
  json value;
  Responder responder() {
    return Responder([this](bool answered_ok, json answered) {
      ok = answered_ok;
      value = std::move(answered);
    });
  }
};

const json kArgs = {{"path", "Projects"}, {"baseDir", "document"}, {"extensions", json::array({".zoqapp"})}};
// Times are passed in as arguments, so ageing is tested by adding to this value, without waiting.
const EarlyCalls::Clock::time_point kStart{};

TEST(EarlyCalls, TheFirstEqualCallTakesTheResultOnceWhetherItCameBeforeOrAfter) {
  for (const bool settled_first : {true, false}) {
    EarlyCalls early;
    const Responder settle = early.add("fs.readTextFiles", kArgs, kStart);
    if (settled_first) settle.resolve(json::array({"a"}));
    Heard heard;
    // Key order is not part of equality.
    const json same = {{"extensions", json::array({".zoqapp"})}, {"path", "Projects"}, {"baseDir", "document"}};
    EXPECT_TRUE(early.take("fs.readTextFiles", same, heard.responder(), kStart + std::chrono::seconds(1)));
    // A result that is already there is delivered during take; otherwise the answer arrives when
    // the work settles.
    EXPECT_EQ(heard.ok.has_value(), settled_first);
    if (!settled_first) settle.resolve(json::array({"a"}));
    EXPECT_EQ(heard.ok, std::optional<bool>(true));
    EXPECT_EQ(heard.value, json::array({"a"}));

    // The entry is gone after the first take, so even an equal call within the time limit is
    // turned down.
    Heard second;
    EXPECT_FALSE(early.take("fs.readTextFiles", kArgs, second.responder(), kStart + std::chrono::seconds(1)));
  }
}

TEST(EarlyCalls, AFailureIsAnsweredAsTheCallsOwnFailure) {
  EarlyCalls early;
  early.add("fs.readTextFiles", kArgs, kStart).reject("fs.readTextFiles: could not read folder /x");
  Heard heard;
  ASSERT_TRUE(early.take("fs.readTextFiles", kArgs, heard.responder(), kStart));
  EXPECT_EQ(heard.ok, std::optional<bool>(false));
  EXPECT_EQ(heard.value, "fs.readTextFiles: could not read folder /x");
}

TEST(EarlyCalls, OtherCallsLateCallsAndCallsAfterTheEndDoTheWorkAfresh) {
  json other_args = kArgs;
  other_args["omitFields"] = json::array({"code"});
  // One millisecond past the time for which a result may be used.
  const auto late = kStart + EarlyCalls::kFresh + std::chrono::milliseconds(1);
  struct Case {
    const char* what;
    std::string command;
    json args;
    EarlyCalls::Clock::time_point at;
    bool ended;
  };
  const Case cases[] = {
      {"another command", "fs.readDir", kArgs, kStart, false},
      {"other arguments", "fs.readTextFiles", other_args, kStart, false},
      {"too late", "fs.readTextFiles", kArgs, late, false},
      {"after the end", "fs.readTextFiles", kArgs, kStart, true},
  };
  for (const Case& c : cases) {
    EarlyCalls early;
    const Responder settle = early.add("fs.readTextFiles", kArgs, kStart);
    settle.resolve(json::array());
    // The result was already settled, so ending must discard finished results too.
    if (c.ended) early.end();
    Heard heard;
    EXPECT_FALSE(early.take(c.command, c.args, heard.responder(), c.at)) << c.what;
    EXPECT_FALSE(heard.ok.has_value()) << c.what;
  }
}

}  // namespace
