// The local HTTPS server of the updater's end-to-end tests
// (update_test_server.py), started from a test natively or under Wine.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "linux_tools.h"
#include "scratch_folder.h"

namespace veskor::testing {

class UpdateTestServer {
 public:
  UpdateTestServer() {
    started_ = start_linux_program(
        {"/usr/bin/python3", unix_path(support_dir() / "update_test_server.py"), unix_path(dir_.path())});
    auto ready = dir_ / "ready.json";
    // Making four RSA keys takes a moment, more so under Wine.
    if (!started_ || !wait_until([&] { return std::filesystem::exists(ready); }, std::chrono::minutes(2))) {
      started_ = false;
      return;
    }
    auto info = Json::parse(read_text(ready), nullptr, false);
    port_ = info.value("port", 0);
    untrusted_port_ = info.value("untrusted_port", 0);
    plain_port_ = info.value("plain_port", 0);
    ca_pem_ = read_text(dir_ / "tls" / "ca.pem");
  }
  ~UpdateTestServer() { write_text(dir_ / "stop", ""); }
  UpdateTestServer(const UpdateTestServer&) = delete;
  UpdateTestServer& operator=(const UpdateTestServer&) = delete;

  bool ready() const { return started_ && port_ != 0 && plain_port_ != 0; }
  const std::string& ca_pem() const { return ca_pem_; }

  // https://localhost:<port><path>, on the trusted or the untrusted port.
  std::string url(std::string_view path, bool trusted = true) const {
    return "https://localhost:" + std::to_string(trusted ? port_ : untrusted_port_) + std::string(path);
  }

  // http://localhost:<port><path>: the same routes in the clear.
  std::string plain_url(std::string_view path) const {
    return "http://localhost:" + std::to_string(plain_port_) + std::string(path);
  }

  // Served under /files/<name> (and the other routes).
  void put_file(std::string_view name, std::string_view content) const {
    write_text(dir_ / "files" / std::string(name), content);
  }

  // The requests so far, each {"path", "headers", "scheme"}.
  std::vector<Json> requests() const {
    std::vector<Json> out;
    std::string log = read_text(dir_ / "requests.log");
    std::size_t at = 0;
    while (at < log.size()) {
      auto end = log.find('\n', at);
      out.push_back(Json::parse(log.substr(at, end - at), nullptr, false));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return out;
  }

 private:
  ScratchFolder dir_;
  bool started_ = false;
  int port_ = 0;
  int untrusted_port_ = 0;
  int plain_port_ = 0;
  std::string ca_pem_;
};

}  // namespace veskor::testing
