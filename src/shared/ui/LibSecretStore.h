// The desktop's secret service (GNOME Keyring, KWallet's secret service, KeePassXC ...) as
// the SecretStore of the programs, through libsecret. Secrets are filed under the attributes
// application = "Vellox" and key = the given key.
#pragma once

#include "shared/SecretStore.h"

namespace vx {

class LibSecretStore : public SecretStore {
  public:
    // Whether a session bus can be reached at all. Without one the store reports itself
    // unavailable at once (instead of letting the bus library start a bus of its own).
    static bool SessionBusPresent();

    std::optional<std::string> Load(const std::string& key) override;
    bool Store(const std::string& key, const std::string& label, const std::string& secret,
               std::string& error) override;
    bool Remove(const std::string& key) override;
};

}  // namespace vx
