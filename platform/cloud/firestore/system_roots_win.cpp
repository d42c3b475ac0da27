#include "system_roots.h"

#include "internal/certificate_store_win.h"

#include <cstring>
#include <vector>

namespace morv::cloud {
namespace {

// Whether the store lets `certificate` vouch for a server: an administrator or the user may have
// narrowed a root to other uses (code signing, e-mail), and those stay out.
bool vouchesForServers(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(certificate, 0, nullptr, &size)) {
    return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);  // no narrowing: every use
  }
  std::vector<BYTE> buffer(size);
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  if (!CertGetEnhancedKeyUsage(certificate, 0, usage, &size)) {
    return false;
  }
  if (usage->cUsageIdentifier == 0) {
    // Either every use, or none at all.
    return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  }
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) {
    if (std::strcmp(usage->rgpszUsageIdentifier[i], szOID_PKIX_KP_SERVER_AUTH) == 0) {
      return true;
    }
  }
  return false;
}

void appendPem(PCCERT_CONTEXT certificate, std::string& pem) {
  constexpr DWORD kForm = CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR;
  DWORD length = 0;
  if (!CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded, kForm, nullptr,
                            &length)) {
    return;
  }
  std::string block(length, '\0');
  if (!CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded, kForm,
                            block.data(), &length)) {
    return;
  }
  block.resize(length);  // without the terminating zero
  pem += block;
}

}  // namespace

std::string internal::serverRootsOf(HCERTSTORE store) {
  std::string pem;
  PCCERT_CONTEXT certificate = nullptr;
  while ((certificate = CertEnumCertificatesInStore(store, certificate)) != nullptr) {
    if (vouchesForServers(certificate)) {
      appendPem(certificate, pem);
    }
  }
  return pem;
}

std::string systemRootCertificates() {
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (store == nullptr) {
    return {};
  }
  std::string pem = internal::serverRootsOf(store);
  CertCloseStore(store, 0);
  return pem;
}

}  // namespace morv::cloud
