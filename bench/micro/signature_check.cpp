// signature_check FILE MINISIG PUBKEY_FILE: the updater's own minisign check
// of FILE against a signature file and a public-key file, as a process of
// its own, so that it can be timed against `minisign -Vm`. Status 0 when the
// signature holds; 1, with the reason on stderr, when it does not.
//
// FILE reaches the check the way a downloaded installer does: as the body of
// an HTTP answer (here a port that answers with the file, its length
// announced, in the 64 KiB chunks of the Windows HTTP adapter), each chunk
// given to the updater's incremental check as it arrives, under the same
// size limit as a download. The file is never held whole, but for a legacy
// signature, which is over the data itself. The version the check binds is
// the one the trusted comment names, so a signature passes here exactly
// when minisign would pass it and the updater would pass it for that
// version.
#include <array>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/encoding.h"
#include "updates/download.h"
#include "updates/http_client.h"
#include "updates/signature.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t max_key_file_bytes = std::uintmax_t{64} * 1024;

std::expected<veskor::Bytes, std::string> read_whole(const fs::path& path, std::uintmax_t max_bytes) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return std::unexpected("cannot read " + path.string() + ": " + error.message());
  if (size > max_bytes)
    return std::unexpected(path.string() + " is larger than " + std::to_string(max_bytes) + " bytes");
  std::ifstream in(path, std::ios::binary);
  veskor::Bytes bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)) ||
      in.peek() != std::ifstream::traits_type::eof()) {
    return std::unexpected("cannot read " + path.string() + " whole");
  }
  return bytes;
}

// An HTTP port whose one answer is a file.
class FileHttpClient final : public veskor::updates::HttpClient {
 public:
  explicit FileHttpClient(fs::path file) : file_(std::move(file)) {}

  std::expected<int, std::string> get(const veskor::updates::HttpRequest&,
                                      const veskor::updates::HttpResponseHandler& handler) override {
    using veskor::updates::BodyChoice;
    std::error_code error;
    const auto size = fs::file_size(file_, error);
    std::ifstream in(file_, std::ios::binary);
    if (error || !in) return std::unexpected("cannot read " + file_.string());
    if (handler.on_head({200, size}) == BodyChoice::Skip) return 200;
    std::array<char, 65536> buffer;
    while (in) {
      in.read(buffer.data(), buffer.size());
      const auto count = static_cast<std::size_t>(in.gcount());
      if (count == 0) break;
      if (handler.on_chunk({reinterpret_cast<const std::uint8_t*>(buffer.data()), count}) == BodyChoice::Skip) break;
    }
    if (in.bad()) return std::unexpected("cannot read " + file_.string());
    return 200;
  }

 private:
  fs::path file_;
};

// The file's chunks, as they arrive, into `check`, as a download gives
// them: a legacy check, over the data itself, is given the whole body at
// the end instead.
std::expected<void, std::string> check_streamed(const fs::path& path, veskor::updates::SignatureCheck check) {
  using veskor::updates::BodyChoice;
  FileHttpClient http(path);
  veskor::Bytes kept;
  std::uint64_t received = 0;
  bool too_long = false;
  veskor::updates::HttpResponseHandler handler{
      [&](const veskor::updates::ResponseHead& head) {
        too_long = head.content_length && *head.content_length > veskor::updates::max_installer_bytes;
        if (too_long) return BodyChoice::Skip;
        if (!check.prehashed() && head.content_length) kept.reserve(static_cast<std::size_t>(*head.content_length));
        return BodyChoice::Read;
      },
      [&](std::span<const std::uint8_t> chunk) {
        received += chunk.size();
        too_long = received > veskor::updates::max_installer_bytes;
        if (too_long) return BodyChoice::Skip;
        if (check.prehashed()) {
          check.update(chunk);
        } else {
          kept.insert(kept.end(), chunk.begin(), chunk.end());
        }
        return BodyChoice::Read;
      },
  };
  auto status = http.get({"https://localhost/installer", {}}, handler);
  if (!status) return std::unexpected(status.error());
  if (too_long) return std::unexpected(path.string() + " is larger than an installer may be");
  return std::move(check).finish(kept);
}

std::string_view as_text(const veskor::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The value of the trusted comment's first "version:" field, without
// leading "v"s; a version of no consequence when there is none.
std::string version_named(std::string_view signature_file) {
  constexpr std::string_view prefix = "\ntrusted comment: ";
  constexpr std::string_view field_name = "version:";
  const auto start = signature_file.find(prefix);
  if (start == std::string_view::npos) return "0.0.0";
  std::string_view comment = signature_file.substr(start + prefix.size());
  comment = comment.substr(0, comment.find_first_of("\r\n"));
  while (true) {
    const auto tab = comment.find('\t');
    std::string_view field = comment.substr(0, tab);
    if (field.starts_with(field_name)) {
      field.remove_prefix(field_name.size());
      while (field.starts_with('v')) field.remove_prefix(1);
      return std::string(field);
    }
    if (tab == std::string_view::npos) return "0.0.0";
    comment.remove_prefix(tab + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fputs("usage: signature_check FILE MINISIG PUBKEY_FILE\n", stderr);
    return 64;
  }
  auto fail = [](const std::string& reason) {
    (void)std::fprintf(stderr, "signature_check: %s\n", reason.c_str());
    return 1;
  };
  const auto signature = read_whole(argv[2], max_key_file_bytes);
  if (!signature) return fail(signature.error());
  const auto pubkey = read_whole(argv[3], max_key_file_bytes);
  if (!pubkey) return fail(pubkey.error());
  auto check = veskor::updates::SignatureCheck::start(
      veskor::base64_encode(*signature), version_named(as_text(*signature)), veskor::base64_encode(*pubkey));
  if (!check) return fail(check.error());
  const auto verified = check_streamed(argv[1], std::move(*check));
  if (!verified) return fail(verified.error());
  return 0;
}
