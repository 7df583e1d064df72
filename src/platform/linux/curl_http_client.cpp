// The updater's HTTP port over libcurl (OpenSSL). https only; peer and
// host-name verification are always on; a development trust anchor is added
// to the verifier's store next to the system's anchors.
#include "platform/linux/curl_http_client.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>

namespace veskor::platform {
namespace {

using updates::BodyChoice;
using updates::HttpClient;
using updates::HttpClientOptions;
using updates::HttpRequest;
using updates::HttpResponseHandler;
using updates::ResponseHead;

struct EasyCloser {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListCloser {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct BioCloser {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Closer {
  void operator()(X509* cert) const { X509_free(cert); }
};

// What one transfer needs inside libcurl's callbacks.
struct Transfer {
  CURL* easy;
  const HttpResponseHandler* handler;
  std::optional<int> status;
  bool skipped = false;  // the handler wants no more of the body

  // The final head is known once the first body byte arrives (bodies of
  // followed redirects never reach the write callback) or when the
  // transfer ends without a body.
  BodyChoice decide() {
    if (!status) {
      long code = 0;
      curl_off_t length = -1;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      status = static_cast<int>(code);
      ResponseHead head{*status, std::nullopt};
      if (length >= 0) head.content_length = static_cast<std::uint64_t>(length);
      skipped = handler->on_head(head) == BodyChoice::Skip;
    }
    return skipped ? BodyChoice::Skip : BodyChoice::Read;
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->decide() == BodyChoice::Skip) return 0;  // ends the transfer unread
  if (transfer->handler->on_chunk({reinterpret_cast<const std::uint8_t*>(data), size * count}) == BodyChoice::Skip) {
    transfer->skipped = true;
    return 0;
  }
  return size * count;
}

CURLcode add_trust_anchors(CURL*, void* ssl_context, void* user) {
  const auto* pem = static_cast<const std::string*>(user);
  std::unique_ptr<BIO, BioCloser> bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  int added = 0;
  while (std::unique_ptr<X509, X509Closer> cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
    X509_STORE_add_cert(store, cert.get());  // a duplicate is harmless
    ++added;
  }
  // A configured anchor that does not parse is a broken build: fail closed.
  return added > 0 ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }

  std::expected<int, std::string> get(const HttpRequest& request, const HttpResponseHandler& handler) override {
    std::unique_ptr<CURL, EasyCloser> easy(curl_easy_init());
    if (!easy) return std::unexpected("the HTTP client could not start");
    std::unique_ptr<curl_slist, ListCloser> headers;
    for (const auto& header : request.headers) {
      std::string line = header.name + ": " + header.value;
      curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
      if (!extended) return std::unexpected("the HTTP client ran out of memory");
      // The append keeps the list's head (or makes the first): taken back
      // without freeing it.
      (void)headers.release();
      headers.reset(extended);
    }
    Transfer transfer{easy.get(), &handler, std::nullopt};
    char error_text[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    // https only, for the address and for every redirect.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.extra_trust_anchor_pem.empty()) {
      curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, add_trust_anchors);
      curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &options_.extra_trust_anchor_pem);
    }
    // No total limit; a transfer that moves no byte for the time-out ends.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.no_progress_timeout.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.no_progress_timeout.count()));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_text);

    CURLcode result = curl_easy_perform(e);
    if (result == CURLE_WRITE_ERROR && transfer.skipped) return *transfer.status;
    if (result != CURLE_OK) {
      return std::unexpected(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(result)));
    }
    transfer.decide();
    return *transfer.status;
  }

 private:
  HttpClientOptions options_;
};

}  // namespace

std::unique_ptr<HttpClient> make_curl_http_client(const HttpClientOptions& options) {
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace veskor::platform
