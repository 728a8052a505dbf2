// Reading the build commands' arguments: the rejection texts the page shows.
#include <gtest/gtest.h>

#include "fake_app.hpp"
#include "packaging/arg_value.hpp"
#include "packaging/build_abort.hpp"
#include "packaging/dispatcher.hpp"

namespace quillo::packaging {
namespace {

using testing_support::Entry;
using testing_support::FakeApp;

// The rows append their detail text to this prefix, so it has to match the dispatcher's wording
// byte for byte, backticks and final space included. It must also stay above `kRows`: both are
// initialized at run time, in the order they appear, and the rows read it.
const std::string kPkgPrefix = "invalid args `steps` for command `package_canvas`: ";
// A well-formed step in array form, where phase, program and args are told apart by position. One
// row uses it alone to show that this form reaches the command, another puts it before a bad step
// to show that reading goes on to the second element.
const std::string kStep = R"(["preparing", "/bin/true", []])";
// This text carries no "invalid args" prefix because the command itself answers it. A row that
// expects it therefore shows that the argument reading finished without an error.
const std::string kRefusedTrue =
    "package_canvas runs only the workbench's tools/rcedit.exe and tools/nsis/makensis.exe; refused: /bin/true";

// One call and its expected answer. The rows also pin which error wins when several apply. In an
// array step the elements are read in order: `[1, "x"]` fails on the type of 1 although it is also
// too short, `["building", "makensis.exe"]` runs out and reports length 2, and a step of four good
// elements reports length 4 only after the first three were read.
struct Row {
  const char* why;
  std::string command;
  // Both passes call `shell::json::parse` on this text, so it has to be valid JSON even where the
  // arguments are wrong, as with `[1, 2]`.
  std::string args;        // raw JSON text of the argument object
  std::string expected;    // rejection text, or "ok: <resolved string>"
  // With `{"phase": "a", "phase": "b"}` the parsed document holds a single phase, so `dispatch`
  // could not report the duplicate. Set this for a new row whenever its result depends on a
  // repeated member.
  bool text_only = false;  // needs the raw text (a parsed document drops duplicate members)
};

// "/" exists, so a well-formed package_canvas or build_canvas with nothing to run succeeds
// (build_canvas then fails later, which is not an argument error); a step that reads well
// reaches the command, which refuses a program that is not one of its tools.
const Row kRows[] = {
    {"exact name", "package_canvas", R"({"steps": [], "installerPath": "/"})", "ok: /"},
    {"name in another case is unknown", "Package_Canvas", R"({})", "command Package_Canvas not found"},
    {"unknown name", "build_installer", R"({})", "command build_installer not found"},
    {"abort with nothing running", "abort_build", R"({"ignored": 1})", "ok: false"},
    {"steps absent", "package_canvas", R"({"installerPath": "/"})",
     kPkgPrefix + "command package_canvas missing required key steps"},
    {"steps as a map", "package_canvas", R"({"steps": {}, "installerPath": "/"})",
     kPkgPrefix + "invalid type: map, expected a sequence"},
    {"steps as a string", "package_canvas", R"({"steps": "x", "installerPath": "/"})",
     kPkgPrefix + "invalid type: string \"x\", expected a sequence"},
    {"steps as null", "package_canvas", R"({"steps": null, "installerPath": "/"})",
     kPkgPrefix + "invalid type: null, expected a sequence"},
    {"step as an integer", "package_canvas", R"({"steps": [5], "installerPath": "/"})",
     kPkgPrefix + "invalid type: integer `5`, expected struct PackageStep"},
    {"step as a negative integer", "package_canvas", R"({"steps": [-5], "installerPath": "/"})",
     kPkgPrefix + "invalid type: integer `-5`, expected struct PackageStep"},
    {"step as a float", "package_canvas", R"({"steps": [1.5], "installerPath": "/"})",
     kPkgPrefix + "invalid type: floating point `1.5`, expected struct PackageStep"},
    {"float without fraction keeps .0", "package_canvas", R"({"steps": [2e0], "installerPath": "/"})",
     kPkgPrefix + "invalid type: floating point `2.0`, expected struct PackageStep"},
    {"step as a boolean", "package_canvas", R"({"steps": [true], "installerPath": "/"})",
     kPkgPrefix + "invalid type: boolean `true`, expected struct PackageStep"},
    {"step as null", "package_canvas", R"({"steps": [null], "installerPath": "/"})",
     kPkgPrefix + "invalid type: null, expected struct PackageStep"},
    {"step as a string with quotes escaped", "package_canvas", R"({"steps": ["a\"b\n"], "installerPath": "/"})",
     kPkgPrefix + "invalid type: string \"a\\\"b\\n\", expected struct PackageStep"},
    {"array step of two", "package_canvas", R"({"steps": [["building", "makensis.exe"]], "installerPath": "/"})",
     kPkgPrefix + "invalid length 2, expected struct PackageStep with 3 elements"},
    {"array step of zero", "package_canvas", R"({"steps": [[]], "installerPath": "/"})",
     kPkgPrefix + "invalid length 0, expected struct PackageStep with 3 elements"},
    {"array step of four", "package_canvas",
     R"({"steps": [["building", "/bin/true", [], "extra"]], "installerPath": "/"})",
     kPkgPrefix + "invalid length 4, expected fewer elements in array"},
    {"array step: a type error comes before the length", "package_canvas",
     R"({"steps": [[1, "x"]], "installerPath": "/"})", kPkgPrefix + "invalid type: integer `1`, expected a string"},
    {"array step: bad args list", "package_canvas", R"({"steps": [["a", "b", "c"]], "installerPath": "/"})",
     kPkgPrefix + "invalid type: string \"c\", expected a sequence"},
    {"array step: bad element of args", "package_canvas", R"({"steps": [["a", "b", ["x", 7]]], "installerPath": "/"})",
     kPkgPrefix + "invalid type: integer `7`, expected a string"},
    {"object step without args", "package_canvas",
     R"({"steps": [{"phase": "building", "program": "x"}], "installerPath": "/"})",
     kPkgPrefix + "missing field `args`"},
    {"object step without phase and program names phase", "package_canvas",
     R"({"steps": [{"args": []}], "installerPath": "/"})", kPkgPrefix + "missing field `phase`"},
    {"object step without program", "package_canvas",
     R"({"steps": [{"phase": "p", "args": []}], "installerPath": "/"})", kPkgPrefix + "missing field `program`"},
    {"duplicate field", "package_canvas",
     R"({"steps": [{"phase": "a", "phase": "b", "program": "x", "args": []}], "installerPath": "/"})",
     kPkgPrefix + "duplicate field `phase`", true},
    {"members are read in order: a type error before the duplicate wins", "package_canvas",
     R"({"steps": [{"phase": 5, "phase": "b"}], "installerPath": "/"})",
     kPkgPrefix + "invalid type: integer `5`, expected a string", true},
    {"members are read in order: args error before phase error", "package_canvas",
     R"({"steps": [{"args": {}, "phase": 1}], "installerPath": "/"})",
     kPkgPrefix + "invalid type: map, expected a sequence"},
    {"key in another case counts as absent", "package_canvas",
     R"({"steps": [{"Phase": "p", "program": "x", "args": []}], "installerPath": "/"})",
     kPkgPrefix + "missing field `phase`"},
    {"object step with a further key reaches the command", "package_canvas",
     R"({"steps": [{"phase": "p", "program": "/bin/true", "args": [], "note": 1}], "installerPath": "/"})",
     kRefusedTrue},
    {"array step reaches the command", "package_canvas", R"({"steps": [)" + kStep + R"(], "installerPath": "/"})",
     kRefusedTrue},
    {"first bad step wins", "package_canvas", R"({"steps": [)" + kStep + R"(, 3, {}], "installerPath": "/"})",
     kPkgPrefix + "invalid type: integer `3`, expected struct PackageStep"},
    {"bad steps and no installerPath: only steps", "package_canvas", R"({"steps": {}})",
     kPkgPrefix + "invalid type: map, expected a sequence"},
    {"installerPath absent", "package_canvas", R"({"steps": []})",
     "invalid args `installerPath` for command `package_canvas`: command package_canvas missing required key "
     "installerPath"},
    {"installer_path is not installerPath", "package_canvas", R"({"steps": [], "installer_path": "/"})",
     "invalid args `installerPath` for command `package_canvas`: command package_canvas missing required key "
     "installerPath"},
    {"installerPath as an unsigned integer", "package_canvas",
     R"({"steps": [], "installerPath": 18446744073709551615})",
     "invalid args `installerPath` for command `package_canvas`: invalid type: integer `18446744073709551615`, "
     "expected a string"},
    {"installerPath as a sequence", "package_canvas", R"({"steps": [], "installerPath": []})",
     "invalid args `installerPath` for command `package_canvas`: invalid type: sequence, expected a string"},
    {"arguments not an object", "package_canvas", R"([1, 2])",
     kPkgPrefix + "command package_canvas missing required key steps"},
    {"buildDir absent", "build_canvas", R"({"build_dir": "/x"})",
     "invalid args `buildDir` for command `build_canvas`: command build_canvas missing required key buildDir"},
    {"buildDir as a boolean", "build_canvas", R"({"buildDir": false})",
     "invalid args `buildDir` for command `build_canvas`: invalid type: boolean `false`, expected a string"},
    {"buildDir as a map", "build_canvas", R"({"buildDir": {"a": 1}})",
     "invalid args `buildDir` for command `build_canvas`: invalid type: map, expected a string"},
    {"buildDir read, then the folder test", "build_canvas", R"({"buildDir": "/no/such/folder"})",
     "Build directory does not exist: /no/such/folder"},
};

// Folds an answer into one comparable string. Resolved answers get "ok: " in front, so a success
// cannot pass for a rejection with the same text. String payloads are taken without their JSON
// quotes, giving "ok: /", while others are dumped, so the `false` of `abort_build` becomes "ok:
// false".
std::string outcome(FakeApp& app) {
  // `ASSERT_TRUE` would need a void function, so a failed wait is only recorded here and the code
  // goes on to read the answer.
  EXPECT_TRUE(app.wait_answers(1));
  const Entry e = app.answer();
  if (e.kind == Entry::Resolved)
    return "ok: " + (e.payload.is_string() ? e.payload.get<std::string>() : e.payload.dump());
  return e.payload.get<std::string>();
}

// Sends each row through `dispatch_with_text` and, unless it is `text_only`, through `dispatch` as
// well. Both entry points are held to the same expected text, so a change to one reader that the
// other lacks shows up here.
TEST(BuildArgs, RejectionTexts) {
  for (const Row& row : kRows) {
    // All rows share the same assertion lines, so this trace is what names the failing row.
    SCOPED_TRACE(row.why);
    {
      // Each pass gets its own app, so the one answer waited for belongs to this call and not to
      // an earlier row.
      FakeApp app;
      // No tool or package folders are supplied. None is needed, because the rows end in argument
      // reading, in a refusal, in the folder test or with an empty step list.
      BuildContext build({});
      dispatch_with_text(app, build, row.command, row.args, shell::json::parse(row.args), app.responder());
      EXPECT_EQ(outcome(app), row.expected);
    }
    if (!row.text_only) {  // the parsed form reads the same
      FakeApp app;
      BuildContext build({});
      dispatch(app, build, row.command, shell::json::parse(row.args), app.responder());
      EXPECT_EQ(outcome(app), row.expected);
    }
  }
}

// `describe` supplies the part between "invalid type: " and ", expected". Floats are written
// without an exponent and get ".0" when they have no fraction: 1.25e-7 becomes 0.000000125, and
// 1e21 becomes a 1 with 21 zeros and ".0". The lowest signed 64-bit number stays an integer, while
// a 24-digit one turns into a float and keeps 17 significant digits.
TEST(BuildArgs, ValueDescriptions) {
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {"0.1", "floating point `0.1`"},
      {"-0.0", "floating point `-0.0`"},
      {"1e21", "floating point `1000000000000000000000.0`"},
      {"1.25e-7", "floating point `0.000000125`"},
      {"123456789012345678901234", "floating point `123456789012345690000000.0`"},  // beyond 64 bits
      {"-9223372036854775808", "integer `-9223372036854775808`"},
      {R"("tab\tnul\u0000")", R"(string "tab\tnul\0")"},
      {R"("\u001f\u00e9")", "string \"\\u{1f}\xC3\xA9\""},
      {"[[1]]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto value = ArgValue::from_text(c.json);
    // Stops before an empty result is dereferenced. A failure here ends the whole test, so the
    // cases after it do not run.
    ASSERT_TRUE(value);
    EXPECT_EQ(describe(*value), c.expected);
  }
}

}  // namespace
}  // namespace quillo::packaging
