#include "shell/page_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addresses.h"
#include "base/json.h"
#include "scratch_folder.h"

namespace veskor::shell {
namespace {

using testing::address;

#ifndef _WIN32
// A minimal stand-in of location, window and document: for each address it
// runs the script in a fresh context, fires "offline" and "contextmenu" at it
// and prints what happened, as one JSON array.
constexpr const char* stand_in = R"js(
const vm = require("vm");
const fs = require("fs");
const [scriptPath, ...hrefs] = process.argv.slice(2);
const script = fs.readFileSync(scriptPath, "utf8");

function runIn(href) {
  const listeners = { window: [], document: [] };
  const moves = [];
  const url = new URL(href);
  const location = {
    protocol: url.protocol,
    host: url.host,
    hostname: url.hostname,
    port: url.port,
    get href() { return href; },
    set href(to) { moves.push({ how: "href", to: String(to) }); },
    assign(to) { moves.push({ how: "assign", to: String(to) }); },
    replace(to) { moves.push({ how: "replace", to: String(to) }); },
  };
  const eventTarget = (name) => ({
    addEventListener(type, listener, capture) { listeners[name].push({ type, listener, capture: capture === true }); },
  });
  const sandbox = { location, window: eventTarget("window"), document: eventTarget("document") };
  const before = Object.keys(sandbox);
  vm.runInNewContext(script, sandbox, { filename: "page_script.js" });

  const fire = (name, event) => {
    for (const { type, listener } of listeners[name]) if (type === event.type) listener.call(sandbox[name], event);
  };
  fire("window", { type: "offline" });
  const element = (tagName, isContentEditable) => ({ tagName, isContentEditable });
  const targets = {
    input: element("INPUT", false), textarea: element("TEXTAREA", false), editable: element("DIV", true),
    editableSpan: element("SPAN", true), div: element("DIV", false), img: element("IMG", false),
    a: element("A", false), select: element("SELECT", false), none: null,
  };
  const menu = {};
  for (const [name, target] of Object.entries(targets)) {
    let prevented = false;
    fire("document", { type: "contextmenu", target, preventDefault() { prevented = true; } });
    menu[name] = prevented ? "none" : "engine";
  }
  return {
    window: listeners.window.map((l) => l.type + (l.capture ? " capture" : "")),
    document: listeners.document.map((l) => l.type + (l.capture ? " capture" : "")),
    moves,
    menu,
    globals: Object.keys(sandbox).filter((key) => !before.includes(key)),
  };
}
console.log(JSON.stringify(hrefs.map(runIn)));
)js";

std::filesystem::path write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// What the script did in a document at each address, or an error text.
Json run_in_node(const std::string& script, const std::vector<std::string>& hrefs) {
  veskor::testing::ScratchFolder folder;
  std::string command = "/usr/bin/node '" + write_file(folder / "stand_in.js", stand_in).string() + "' '" +
                        write_file(folder / "page_script.js", script).string() + "'";
  // The addresses are the test's own and hold no quote.
  for (const std::string& href : hrefs) command += " '" + href + "'";
  command += " 2>&1";
  // The shell joins node's error output to its output.
  std::FILE* node = popen(command.c_str(), "r");  // NOLINT(cert-env33-c): the test's own command line
  if (node == nullptr) return "popen failed";
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, node)) > 0;) output.append(buffer, n);
  if (pclose(node) != 0) return "node failed: " + output;
  return Json::parse(output, nullptr, false);
}

const Json engine_menu_everywhere = {
    {"input", "engine"}, {"textarea", "engine"}, {"editable", "engine"}, {"editableSpan", "engine"}, {"div", "engine"},
    {"img", "engine"},   {"a", "engine"},        {"select", "engine"},   {"none", "engine"}};
const Json engine_menu_in_text_fields = {
    {"input", "engine"}, {"textarea", "engine"}, {"editable", "engine"}, {"editableSpan", "engine"},
    {"div", "none"},     {"img", "none"},        {"a", "none"},          {"select", "none"},
    {"none", "none"}};
#endif

TEST(PageScript, IsOneFunctionExpressionInvokedAtOnce) {
  std::string script = page_script();
  EXPECT_TRUE(script.starts_with("(function () {")) << script;
  EXPECT_TRUE(script.ends_with("})();")) << script;
  EXPECT_EQ(script.find("use strict"), std::string::npos);
}

TEST(PageScript, BehavesAsSpecifiedInAStandInDocument) {
#ifdef _WIN32
  GTEST_SKIP() << "node does not run under Wine";
#else
  struct Case {
    const char* href;
    const char* return_to;  // nullptr: the script does nothing here
  };
  const Case cases[] = {
      {"{scheme}://{local}/index.html", nullptr},
      {"{scheme}://{local}/index.html?offline=1&return=https%3A%2F%2F{host}%2F", nullptr},
      // The same host on another port or scheme is not the launcher page.
      {"{scheme}://{local}:8080/other", "{scheme}%3A%2F%2F{local}%3A8080%2Fother"},
      {"http://{local}:8080/other", "http%3A%2F%2F{local}%3A8080%2Fother"},
      {"https://{local}/other", "https%3A%2F%2F{local}%2Fother"},
      {"https://{host}/account?tab=a&b=c#k", "https%3A%2F%2F{host}%2Faccount%3Ftab%3Da%26b%3Dc%23k"},
      {"https://www.{host}/a%20b/caf%C3%A9?q=%E2%82%AC",
       "https%3A%2F%2Fwww.{host}%2Fa%2520b%2Fcaf%25C3%25A9%3Fq%3D%25E2%2582%25AC"},
      {"https://other.example/", "https%3A%2F%2Fother.example%2F"},
      {"about:blank", "about%3Ablank"},
  };
  // This build's local origin and both platforms': the script must use whichever it is given.
  const webshell::LocalOrigin origins[] = {
      webshell::local_origin, {"http", "veskor.localhost"}, {"veskor-app", "veskor.localhost"}};
  for (const webshell::LocalOrigin& origin : origins) {
    std::string scheme(origin.scheme);
    SCOPED_TRACE(scheme + " origin");
    // "{scheme}" at the start is this origin's scheme.
    auto fill = [&](std::string text) {
      if (text.starts_with("{scheme}")) text.replace(0, 8, scheme);
      return address(text);
    };
    std::vector<std::string> hrefs;
    for (const Case& c : cases) hrefs.push_back(fill(c.href));
    Json results = run_in_node(page_script(origin), hrefs);
    ASSERT_TRUE(results.is_array() && results.size() == hrefs.size()) << results.dump();
    for (std::size_t i = 0; i < hrefs.size(); ++i) {
      SCOPED_TRACE("document " + hrefs[i]);
      const Json& result = results[i];
      EXPECT_EQ(result.at("globals"), Json::array());
      if (cases[i].return_to == nullptr) {
        EXPECT_EQ(result.at("window"), Json::array());
        EXPECT_EQ(result.at("document"), Json::array());
        EXPECT_EQ(result.at("moves"), Json::array());
        EXPECT_EQ(result.at("menu"), engine_menu_everywhere);
      } else {
        EXPECT_EQ(result.at("window"), Json::array({"offline"}));
        EXPECT_EQ(result.at("document"), Json::array({"contextmenu capture"}));
        std::string launcher = scheme + "://veskor.localhost/index.html?offline=1&return=" + fill(cases[i].return_to);
        EXPECT_EQ(result.at("moves"), Json::array({{{"how", "href"}, {"to", launcher}}}));
        EXPECT_EQ(result.at("menu"), engine_menu_in_text_fields);
      }
    }
  }
#endif
}

}  // namespace
}  // namespace veskor::shell
