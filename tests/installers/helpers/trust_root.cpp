// Trusts a test certificate authority in the prefix's LocalMachine Root
// store, the only store WinHTTP under Wine consults.
//   trust_root <PEM file>
#include <windows.h>
// wincrypt.h needs the types windows.h declares.
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Each step that can fail ends with its own exit code, 64 to 67, so a calling script can tell them
// apart.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: trust_root <PEM file>\n", stderr);
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // A file that cannot be opened gives an empty string here, which the next check turns into exit
  // code 65.
  std::string pem{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  DWORD size = 0;
  // With a null buffer this call only reports the decoded size. The flag demands the BEGIN and END
  // lines, so bare base64 is refused.
  if (pem.empty() || !CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                           nullptr, &size, nullptr, nullptr)) {
    std::fputs("trust_root: no PEM certificate in the file\n", stderr);
    return 65;
  }
  std::vector<BYTE> der(size);
  // The second call decodes for real; size goes in as the room available and comes back as the
  // bytes written.
  CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                       nullptr, nullptr);
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"ROOT");
  if (store == nullptr) {
    std::fprintf(stderr, "trust_root: the Root store did not open (%lu)\n", GetLastError());
    return 66;
  }
  // Replacing an existing entry lets the helper run again with the same certificate.
  BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  if (!added) {
    std::fprintf(stderr, "trust_root: the certificate was not added (%lu)\n", GetLastError());
    return 67;
  }
  return 0;
}
