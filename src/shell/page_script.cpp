#include "shell/page_script.h"

#include "base/json.h"

namespace veskor::shell {
namespace {

// A JavaScript string literal (JSON's is one).
std::string js_string(std::string_view text) { return Json(std::string(text)).dump(); }

}  // namespace

std::string page_script(const webshell::LocalOrigin& origin) {
  const std::string launcher = origin.text() + "/index.html?offline=1&return=";
  std::string script;
  script += "(function () {\n";
  // The launcher page: exactly the local origin (location.host carries any
  // port). location.origin is no help: it is "null" for a custom scheme.
  script += "  if (location.protocol + \"//\" + location.host === " + js_string(origin.text()) + ") return;\n";
  script += "  window.addEventListener(\"offline\", function () {\n";
  script += "    location.href = " + js_string(launcher) + " + encodeURIComponent(location.href);\n";
  script += "  });\n";
  script += "  document.addEventListener(\"contextmenu\", function (event) {\n";
  script += "    var t = event.target;\n";
  script += "    if (t && (t.isContentEditable || t.tagName === \"INPUT\" || t.tagName === \"TEXTAREA\")) return;\n";
  script += "    event.preventDefault();\n";
  script += "  }, true);\n";
  script += "})();";
  return script;
}

}  // namespace veskor::shell
