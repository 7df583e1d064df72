// Owners for the OpenSSL objects the key storage stand-in uses.
#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <memory>

namespace veskor::platform {

// Turns a release function into a unique_ptr deleter chosen at compile time, so no owner stores a
// function pointer. Return values are dropped, which lets functions returning int and void share
// it, and null pointers never reach it.
template <auto release>
struct OpenSslRelease {
  template <class T>
  void operator()(T* object) const {
    release(object);
  }
};

using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslRelease<EVP_PKEY_free>>;
using EvpPkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSslRelease<EVP_PKEY_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSslRelease<BIO_free_all>>;
using BignumPtr = std::unique_ptr<BIGNUM, OpenSslRelease<BN_free>>;
using EcdsaSigPtr = std::unique_ptr<ECDSA_SIG, OpenSslRelease<ECDSA_SIG_free>>;

}  // namespace veskor::platform
