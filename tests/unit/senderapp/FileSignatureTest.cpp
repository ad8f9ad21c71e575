// Setup files run only with a good signature of the publisher's key: a real key made with gpg
// in a private home, a detached signature, and every way the check must say no.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sender/app/FileSignature.h"

namespace vx {
namespace {

int Shell(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str());
}

class FileSignatureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vx-signature.XXXXXX";
        dir_ = mkdtemp(tmpl);
        file_ = dir_ + "/VXSetup.exe";
        std::ofstream(file_) << "setup program bytes";
    }
    void TearDown() override {
        for (const std::string& home : homes_)
            Shell("gpgconf --homedir '" + home + "' --kill all");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    // A publisher key and its exported public keyring; false when gpg is not available.
    bool MakePublisher(const std::string& name, const std::string& keyring) {
        const std::string home = dir_ + "/gnupg-" + name;
        if (Shell("mkdir -m 700 '" + home + "'") != 0)
            return false;
        homes_.push_back(home);
        const std::string gpg = "gpg --batch --homedir '" + home + "' ";
        return Shell(gpg + "--passphrase '' --quick-gen-key '" + name + " <" + name +
                     "@example.org>' ed25519 sign never") == 0 &&
               Shell(gpg + "--export --output '" + keyring + "'") == 0;
    }
    bool Sign(const std::string& name, const std::string& file) {
        const std::string gpg = "gpg --batch --yes --homedir '" + dir_ + "/gnupg-" + name + "' ";
        return Shell(gpg + "--detach-sign --output '" + file + ".sig' '" + file + "'") == 0;
    }

    std::string dir_;
    std::string file_;
    std::vector<std::string> homes_;
};

TEST_F(FileSignatureTest, MissingPartsAreNeverValid) {
    const std::string keyring = dir_ + "/publisher.gpg";
    EXPECT_EQ(CheckFileSignature(dir_ + "/nothing.exe", keyring), sigNoFile);
    EXPECT_EQ(CheckFileSignature(file_, keyring), sigNoPublisherKey);
    std::ofstream(keyring) << "not a key";
    EXPECT_EQ(CheckFileSignature(file_, keyring), sigNoSignature);
    std::ofstream(file_ + ".sig") << "not a signature";
    EXPECT_EQ(CheckFileSignature(file_, keyring), sigBadSignature);
}

TEST_F(FileSignatureTest, GoodSignatureOfThePublisherOnly) {
    if (Shell("command -v gpg") != 0)
        GTEST_SKIP() << "gpg is not installed";
    const std::string keyring = dir_ + "/publisher.gpg";
    const std::string strangerRing = dir_ + "/stranger.gpg";
    ASSERT_TRUE(MakePublisher("publisher", keyring));
    ASSERT_TRUE(MakePublisher("stranger", strangerRing));

    ASSERT_TRUE(Sign("publisher", file_));
    EXPECT_EQ(CheckFileSignature(file_, keyring), sigValid);
    // Signed by someone else.
    EXPECT_NE(CheckFileSignature(file_, strangerRing), sigValid);
    ASSERT_TRUE(Sign("stranger", file_));
    EXPECT_NE(CheckFileSignature(file_, keyring), sigValid);

    // A file changed after signing.
    ASSERT_TRUE(Sign("publisher", file_));
    std::ofstream(file_, std::ios::app) << "tampered";
    EXPECT_EQ(CheckFileSignature(file_, keyring), sigBadSignature);
}

}  // namespace
}  // namespace vx
