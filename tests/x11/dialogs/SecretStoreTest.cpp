#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shared/ui/LibSecretStore.h"

namespace vx {
namespace {

// Without a session bus the secret service is out of reach: the store says so at once,
// without starting a bus of its own, and nothing is kept.
TEST(LibSecretStore, WithoutASessionBusNothingIsStored) {
    const char* savedBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string bus = savedBus ? savedBus : "";
    const std::string runtime = savedRuntime ? savedRuntime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", "/nonexistent-vx-runtime", 1);

    LibSecretStore store;
    EXPECT_FALSE(LibSecretStore::SessionBusPresent());
    std::string error;
    EXPECT_FALSE(store.Store("test/ProxyPassword", "Vellox test", "secret", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(store.Load("test/ProxyPassword").has_value());
    EXPECT_FALSE(store.Remove("test/ProxyPassword"));

    if (savedBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    if (savedRuntime)
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace vx
