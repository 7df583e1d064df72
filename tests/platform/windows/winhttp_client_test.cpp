// The WinHTTP adapter against the local HTTPS server. WinHTTP trusts only
// the Windows store, so the test authority goes into the Wine prefix's
// LocalMachine Root store (the session's prefix is a fresh copy per run).
#include <windows.h>
#include <wincrypt.h>

#include "http_client_cases.h"

namespace veskor::testing {
namespace {

bool trust_in_machine_root(const std::string& pem) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                            nullptr, nullptr)) {
    return false;
  }
  std::vector<BYTE> der(size);
  if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                            nullptr, nullptr)) {
    return false;
  }
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (!store) return false;
  BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  return added;
}

}  // namespace

std::unique_ptr<updates::HttpClient> client_for(const UpdateTestServer& server, std::chrono::seconds no_progress) {
  EXPECT_TRUE(trust_in_machine_root(server.ca_pem())) << "the test authority could not be added to the Root store";
  return updates::make_system_http_client({.no_progress_timeout = no_progress, .extra_trust_anchor_pem = ""});
}

}  // namespace veskor::testing
