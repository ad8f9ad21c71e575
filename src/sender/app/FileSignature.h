// Checks a downloaded setup file before anything runs it: a detached OpenPGP signature
// ("<file>.sig") over the file must verify against the publisher's key that ships with the
// program (gpgv with that key as its only keyring). Anything short of a good signature -- no
// key, no signature, no verifier, a bad or foreign signature -- counts as not valid, so an
// unchecked download is never run.
#pragma once

#include <string>

namespace vx {

enum SignatureResult : int {
    sigValid = 0,
    sigNoPublisherKey = 1,
    sigNoSignature = 2,
    sigNoFile = 3,
    sigVerifierMissing = 4,
    sigBadSignature = 5,
};

// The publisher key's file name beside the program.
constexpr const char* kPublisherKeyFile = "vellox-publisher.gpg";

// 0 when `file` carries a good signature of the key in `publisherKeyring`.
int CheckFileSignature(const std::string& file, const std::string& publisherKeyring);

}  // namespace vx
