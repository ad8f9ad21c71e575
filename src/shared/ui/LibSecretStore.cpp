#include "shared/ui/LibSecretStore.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

#ifdef VX_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace vx {

#ifdef VX_HAVE_LIBSECRET
namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {"org.vellox.Password",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

}  // namespace
#endif

bool LibSecretStore::SessionBusPresent() {
    const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (addr && *addr)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::optional<std::string> LibSecretStore::Load(const std::string& key) {
#ifdef VX_HAVE_LIBSECRET
    if (!SessionBusPresent())
        return std::nullopt;
    GError* error = nullptr;
    gchar* pw = secret_password_lookup_sync(schema(), nullptr, &error, "application", "Vellox",
                                            "key", key.c_str(), nullptr);
    if (error)
        g_error_free(error);
    if (!pw)
        return std::nullopt;
    std::string out(pw);
    secret_password_free(pw);
    return out;
#else
    (void)key;
    return std::nullopt;
#endif
}

bool LibSecretStore::Store(const std::string& key, const std::string& label,
                           const std::string& secret, std::string& errorText) {
#ifdef VX_HAVE_LIBSECRET
    if (!SessionBusPresent()) {
        errorText = "No session bus: the secret service cannot be reached.";
        return false;
    }
    GError* error = nullptr;
    const gboolean ok = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
        "application", "Vellox", "key", key.c_str(), nullptr);
    if (error) {
        errorText = error->message ? error->message : "secret service error";
        g_error_free(error);
        return false;
    }
    return ok;
#else
    (void)key;
    (void)label;
    (void)secret;
    errorText = "Built without secret service support.";
    return false;
#endif
}

bool LibSecretStore::Remove(const std::string& key) {
#ifdef VX_HAVE_LIBSECRET
    if (!SessionBusPresent())
        return false;
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "application", "Vellox", "key",
                               key.c_str(), nullptr);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
#else
    (void)key;
    return false;
#endif
}

}  // namespace vx
