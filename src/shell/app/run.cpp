#include "shell/app/run.h"

#include <cstdio>
#include <cstdlib>

#include "build_config.h"
#include "webshell/builder.h"

namespace veskor::shell {

void run() {
  webshell::Builder builder;
  builder.window_event_handler([](const webshell::AppHandle& app, const std::string& label, webshell::WindowEvent event) {
    if (event == webshell::WindowEvent::Destroyed && label == "main" && !app.request_exit(0)) {
      app.cleanup_before_exit();
      std::exit(0);
    }
  });
  builder.setup([](const webshell::AppHandle& app) -> webshell::Status {
    webshell::WindowDescription main;
    main.label = "main";
    main.url = "about:blank";
    main.title = std::string(config::product_name);
    main.inner_size = {1280, 800};
    main.min_inner_size = {600, 400};
    main.centered = true;
    main.content_protected = true;
    return app.create_window(std::move(main));
  });

  webshell::AppConfig config;
  config.product_name = std::string(config::product_name);
  config.version = std::string(config::app_version);
  auto backend = webshell::make_platform_backend();
  if (!backend) {
    std::fprintf(stderr, "the VESKOR app could not start: %s\n", backend.error().c_str());
    std::exit(101);
  }
  auto app = builder.build(std::move(config), std::move(*backend), {});
  if (!app) {
    std::fprintf(stderr, "the VESKOR app could not start: %s\n", app.error().c_str());
    std::exit(101);
  }
  auto code = app->run();
  if (!code) {
    std::fprintf(stderr, "Failed to setup app: %s\n", code.error().c_str());
    std::exit(101);
  }
  std::exit(*code);
}

}  // namespace veskor::shell
