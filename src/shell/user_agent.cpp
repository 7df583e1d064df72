#include "shell/user_agent.h"

namespace veskor::shell {

std::string user_agent(const std::expected<std::string, std::string>& engine_version, std::string_view app_version) {
  const std::string engine = engine_version.value_or("0.0.0.0");
  // Sites recognise the engine by the usual tokens; the operating-system part is fixed on purpose.
  std::string text = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/";
  text += engine;
  text += " Safari/537.36 Edg/";
  text += engine;
  text += " VESKOR-Desktop/";
  text += app_version;
  text += " (Windows)";
  return text;
}

}  // namespace veskor::shell
