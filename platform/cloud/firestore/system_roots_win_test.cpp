#include "system_roots.h"

#include "internal/certificate_store_win.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using morv::cloud::systemRootCertificates;
using Der = std::string;  // a certificate in its binary form

// The certificates of `pem`, in their binary form.
std::set<Der> certificatesIn(const std::string& pem) {
  static const std::string kEnd = "-----END CERTIFICATE-----";
  std::set<Der> found;
  std::size_t begin = 0;
  while ((begin = pem.find("-----BEGIN CERTIFICATE-----", begin)) != std::string::npos) {
    const std::size_t end = pem.find(kEnd, begin);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a block without its end at " << begin;
      break;
    }
    const std::string block = pem.substr(begin, end + kEnd.size() - begin);
    DWORD size = 0;
    EXPECT_TRUE(CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                     CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        << block;
    Der der(size, '\0');
    EXPECT_TRUE(CryptStringToBinaryA(block.data(), static_cast<DWORD>(block.size()),
                                     CRYPT_STRING_BASE64HEADER, reinterpret_cast<BYTE*>(der.data()),
                                     &size, nullptr, nullptr));
    found.insert(der);
    begin = end;
  }
  return found;
}

Der derOf(PCCERT_CONTEXT certificate) {
  return Der(reinterpret_cast<const char*>(certificate->pbCertEncoded), certificate->cbCertEncoded);
}

// A self-signed certificate of the test's own, added to `store`; with `uses`, narrowed to those.
Der addRoot(HCERTSTORE store, const wchar_t* name, std::vector<LPSTR> uses) {
  DWORD size = 0;
  CertStrToNameW(X509_ASN_ENCODING, name, CERT_X500_NAME_STR, nullptr, nullptr, &size, nullptr);
  std::vector<BYTE> subject(size);
  if (!CertStrToNameW(X509_ASN_ENCODING, name, CERT_X500_NAME_STR, nullptr, subject.data(), &size,
                      nullptr)) {
    ADD_FAILURE() << "can't encode the name";
    return {};
  }
  CERT_NAME_BLOB blob{size, subject.data()};
  PCCERT_CONTEXT made =
      CertCreateSelfSignCertificate(0, &blob, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (made == nullptr) {
    ADD_FAILURE() << "can't make a certificate: " << GetLastError();
    return {};
  }
  if (!uses.empty()) {
    CERT_ENHKEY_USAGE usage{static_cast<DWORD>(uses.size()), uses.data()};
    EXPECT_TRUE(CertSetEnhancedKeyUsage(made, &usage));
  }
  EXPECT_TRUE(CertAddCertificateContextToStore(store, made, CERT_STORE_ADD_NEW, nullptr));
  const Der der = derOf(made);
  CertFreeCertificateContext(made);
  return der;
}

TEST(SystemRoots, EveryBlockIsARootOfTheSystemsStore) {
  const std::set<Der> roots = certificatesIn(systemRootCertificates());
  ASSERT_FALSE(roots.empty()) << "the prefix's store has roots";
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  ASSERT_NE(store, nullptr);
  for (const Der& der : roots) {
    PCCERT_CONTEXT parsed =
        CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                     static_cast<DWORD>(der.size()));
    ASSERT_NE(parsed, nullptr) << "a block that is no certificate";
    PCCERT_CONTEXT stored = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                       CERT_FIND_EXISTING, parsed, nullptr);
    EXPECT_NE(stored, nullptr) << "a certificate from outside the root store";
    if (stored != nullptr) {
      CertFreeCertificateContext(stored);
    }
    CertFreeCertificateContext(parsed);
  }
  CertCloseStore(store, 0);
}

TEST(SystemRoots, RootsNarrowedToOtherUsesAreLeftOut) {
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  ASSERT_NE(store, nullptr);
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  char codeSigning[] = szOID_PKIX_KP_CODE_SIGNING;
  const Der everyUse = addRoot(store, L"CN=Morvane test root for every use", {});
  const Der servers =
      addRoot(store, L"CN=Morvane test root for servers", {codeSigning, serverAuth});
  addRoot(store, L"CN=Morvane test root for code signing", {codeSigning});
  EXPECT_EQ(certificatesIn(morv::cloud::internal::serverRootsOf(store)),
            (std::set<Der>{everyUse, servers}));
  CertCloseStore(store, 0);
}

}  // namespace
