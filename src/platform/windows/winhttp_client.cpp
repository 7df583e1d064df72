// The updater's HTTP port over WinHTTP. https only; certificate and
// host-name validation stay on (no security flag is ever relaxed).
//
// Limitation: WinHTTP validates against the Windows certificate store only
// and offers no per-request anchor, so the development trust anchor of
// HttpClientOptions is not used here. A development machine that talks to
// the local demo service must have its certificate authority in the
// machine's Root store (the tests add theirs to the Wine prefix's).
#include <windows.h>
#include <winhttp.h>

#include <array>
#include <charconv>
#include <memory>
#include <optional>

#include "base/url.h"
#include "platform/windows/base/wide_text.h"
#include "updates/http_client.h"

namespace veskor::updates {
namespace {

struct InternetCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

std::unexpected<std::string> failure(const char* step) {
  DWORD error = GetLastError();
  std::string text = std::string(step) + " failed (WinHTTP error " + std::to_string(error) + ")";
  // Wine reports the socket's time-out (10060) where Windows says 12002.
  if (error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT) text += ": no data arrived in time";
  if (error == ERROR_WINHTTP_REDIRECT_FAILED) text += ": a redirect left https, or there were too many";
  if (error == ERROR_WINHTTP_SECURE_FAILURE || error == ERROR_WINHTTP_SECURE_INVALID_CA ||
      error == ERROR_WINHTTP_SECURE_CERT_CN_INVALID) {
    text += ": the server's certificate is not trusted";
  }
  return std::unexpected(text);
}

std::optional<DWORD> query_number(HINTERNET request, DWORD what) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (!WinHttpQueryHeaders(request, what | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::wstring> query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

// The statuses whose Location WinHTTP follows by itself.
bool is_followed_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The announced length of a body that is not chunked; the body must reach
// it, or it broke off.
std::optional<std::uint64_t> announced_length(HINTERNET request) {
  if (query_text(request, WINHTTP_QUERY_TRANSFER_ENCODING)) return std::nullopt;
  auto text = query_text(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (!text) return std::nullopt;
  std::string narrow = from_wide(*text);
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), length);
  if (error != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
  return length;
}

class WinHttpClient final : public HttpClient {
 public:
  explicit WinHttpClient(HttpClientOptions options) : options_(std::move(options)) {}

  std::expected<int, std::string> get(const HttpRequest& request, const HttpResponseHandler& handler) override {
    auto url = parse_url(request.url);
    if (!url || url->scheme() != "https") return std::unexpected("the address is not an https URL");
    std::wstring agent = L"veskor";
    for (const auto& header : request.headers) {
      if (header.name == "User-Agent") agent = to_wide(header.value);
    }

    Internet session(WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failure("WinHttpOpen");
    // No total limit: each wait (connect, send, every receive) ends after
    // the no-progress time-out without a byte.
    int timeout = static_cast<int>(std::chrono::milliseconds(options_.no_progress_timeout).count());
    if (!WinHttpSetTimeouts(session.get(), 0, timeout, timeout, timeout)) return failure("WinHttpSetTimeouts");
    DWORD response_timeout = static_cast<DWORD>(timeout);
    WinHttpSetOption(session.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_timeout,
                     sizeof(response_timeout));

    std::wstring host = to_wide(url->hostname());
    INTERNET_PORT port = url->port_number().value_or(INTERNET_DEFAULT_HTTPS_PORT);
    Internet connection(WinHttpConnect(session.get(), host.c_str(), port, 0));
    if (!connection) return failure("WinHttpConnect");

    std::wstring object = to_wide(url->pathname() + url->search());
    DWORD flags = WINHTTP_FLAG_SECURE | WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    Internet http_request(WinHttpOpenRequest(connection.get(), L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!http_request) return failure("WinHttpOpenRequest");
    // Redirects are followed to https only.
    DWORD redirect_policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    if (!WinHttpSetOption(http_request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirect_policy,
                          sizeof(redirect_policy))) {
      return failure("WinHttpSetOption");
    }

    for (const auto& header : request.headers) {
      if (header.name == "User-Agent") continue;  // carried by the session
      std::wstring line = to_wide(header.name + ": " + header.value);
      if (!WinHttpAddRequestHeaders(http_request.get(), line.c_str(), static_cast<DWORD>(line.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        return failure("WinHttpAddRequestHeaders");
      }
    }

    if (!WinHttpSendRequest(http_request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
      return failure("WinHttpSendRequest");
    }
    if (!WinHttpReceiveResponse(http_request.get(), nullptr)) return failure("WinHttpReceiveResponse");
    auto status = query_number(http_request.get(), WINHTTP_QUERY_STATUS_CODE);
    if (!status) return failure("WinHttpQueryHeaders");
    // A redirect left unfollowed because it leaves https may come back as
    // the answer (Wine fails the request instead): it fails either way.
    if (is_followed_redirect(*status) && query_text(http_request.get(), WINHTTP_QUERY_LOCATION)) {
      return std::unexpected("the server redirects to an address that is not https");
    }
    auto expected_length = announced_length(http_request.get());
    if (handler.on_head({static_cast<int>(*status), expected_length}) == BodyChoice::Skip) {
      return static_cast<int>(*status);
    }

    std::uint64_t received = 0;
    std::array<std::uint8_t, 65536> buffer;
    while (true) {
      DWORD read = 0;
      if (!WinHttpReadData(http_request.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
        return failure("WinHttpReadData");
      }
      if (read == 0) break;
      received += read;
      if (handler.on_chunk({buffer.data(), read}) == BodyChoice::Skip) return static_cast<int>(*status);
    }
    if (expected_length && received != *expected_length) {
      return std::unexpected("the body broke off after " + std::to_string(received) + " of " +
                             std::to_string(*expected_length) + " bytes");
    }
    return static_cast<int>(*status);
  }

 private:
  HttpClientOptions options_;
};

}  // namespace

std::unique_ptr<HttpClient> make_system_http_client(const HttpClientOptions& options) {
  return std::make_unique<WinHttpClient>(options);
}

}  // namespace veskor::updates
