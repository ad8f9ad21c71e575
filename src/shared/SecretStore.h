// Per-user protected storage for secrets (the proxy password). On the Linux desktop this is the
// secret service (ui/LibSecretStore); tests use MemorySecretStore. A secret never goes into
// the settings file in the clear: without a working store it is simply not kept.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace vx {

class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // The stored secret, nullopt when none is stored or the store cannot be reached.
    virtual std::optional<std::string> Load(const std::string& key) = 0;
    // Stores or replaces the secret; false (with a reason) when the store cannot keep it.
    virtual bool Store(const std::string& key, const std::string& label, const std::string& secret,
                       std::string& error) = 0;
    // Removes the secret; true when none is left.
    virtual bool Remove(const std::string& key) = 0;
};

// A store in memory; `available` false makes it behave like a desktop without secret service.
class MemorySecretStore : public SecretStore {
  public:
    std::optional<std::string> Load(const std::string& key) override {
        if (!available)
            return std::nullopt;
        auto it = secrets.find(key);
        if (it == secrets.end())
            return std::nullopt;
        return it->second;
    }
    bool Store(const std::string& key, const std::string&, const std::string& secret,
               std::string& error) override {
        if (!available) {
            error = "no secret service";
            return false;
        }
        secrets[key] = secret;
        return true;
    }
    bool Remove(const std::string& key) override {
        if (!available)
            return false;
        secrets.erase(key);
        return true;
    }

    bool available = true;
    std::map<std::string, std::string> secrets;
};

}  // namespace vx
