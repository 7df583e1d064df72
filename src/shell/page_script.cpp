#include "shell/page_script.h"

#include "base/json.h"

namespace veskor::shell {
namespace {

// A JavaScript string literal (JSON's is one).
std::string js_string(std::string_view text) { return Json(std::string(text)).dump(); }

}  // namespace

std::string page_script(const webshell::LocalOrigin& origin) {
  const std::string launcher =
      std::string(origin.scheme) + "://" + std::string(origin.host) + "/index.html?offline=1&return=";
  std::string script;
  script += "(function () {\n";
  script += "  if (location.hostname === " + js_string(origin.host) + ") return;\n";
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
