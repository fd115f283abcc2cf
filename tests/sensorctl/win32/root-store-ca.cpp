// The tests' hand on the Windows "ROOT" certificate store of the Wine
// prefix, as the certificate manager would add a CA there:
//   root-store-ca add FILE.pem     adds the certificate
//   root-store-ca remove FILE.pem  deletes it again
// Exit code 0 when done, 1 with the cause on standard error.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "root-store-ca: %s (error %lu)\n", what, GetLastError());
  return 1;
}

bool DerOfPem(const char* path, std::vector<BYTE>& der) {
  std::ifstream file(path, std::ios::binary);
  const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DWORD size = 0;
  if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
    return false;
  der.resize(size);
  return CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool add = argc == 3 && std::strcmp(argv[1], "add") == 0;
  if (argc != 3 || (!add && std::strcmp(argv[1], "remove") != 0)) {
    std::fprintf(stderr, "usage: root-store-ca add|remove FILE.pem\n");
    return 2;
  }
  std::vector<BYTE> der;
  if (!DerOfPem(argv[2], der)) return Fail("not a PEM certificate");
  // The user's ROOT store in the registry itself: the system store's view
  // (CertOpenSystemStore) takes additions but, under Wine, drops deletions.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\SystemCertificates\\ROOT", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return Fail("the ROOT store's registry key cannot be opened");
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_REG, 0, 0, 0, key);
  RegCloseKey(key);  // the store holds its own
  if (!store) return Fail("the ROOT store cannot be opened");
  int code = 0;
  if (add) {
    if (!CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                          CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
      code = Fail("the certificate cannot be added");
  } else {
    PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    PCCERT_CONTEXT found = wanted ? CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                               wanted, nullptr)
                                  : nullptr;
    if (!found || !CertDeleteCertificateFromStore(found)) code = Fail("the certificate is not in the store");
    if (wanted) CertFreeCertificateContext(wanted);
  }
  CertCloseStore(store, 0);
  return code;
}
