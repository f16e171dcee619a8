// TDesktopNotice: the notification service's Notify call, made through GIO opened with dlopen.
#include "linux/desktopnotice.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "foundation/debug.h"

namespace {

// GIO's entry points for the one call; null when the library or one of them is missing.
struct TGio {
    decltype(&g_bus_get_sync) busGet = nullptr;
    decltype(&g_dbus_connection_call_sync) call = nullptr;
    decltype(&g_variant_new) variantNew = nullptr;
    decltype(&g_variant_unref) variantUnref = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
};

template <typename TEntry>
bool Resolve(void* library, char const* name, TEntry& entry) {
    entry = reinterpret_cast<TEntry>(dlsym(library, name));
    return entry != nullptr;
}

// GIO stays loaded: GLib cannot be taken out of a process once it ran.
bool LoadGio(TGio* gio) {
    void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        WriteDbg("Notice: GIO could not be loaded: %s", dlerror());
        return false;
    }
    bool const complete = Resolve(library, "g_bus_get_sync", gio->busGet) &&
                          Resolve(library, "g_dbus_connection_call_sync", gio->call) &&
                          Resolve(library, "g_variant_new", gio->variantNew) &&
                          Resolve(library, "g_variant_unref", gio->variantUnref) &&
                          Resolve(library, "g_object_unref", gio->objectUnref) &&
                          Resolve(library, "g_error_free", gio->errorFree);
    if (!complete) WriteDbg("Notice: GIO lacks an entry point");
    return complete;
}

// A session bus the desktop runs: its address in the environment, or the user's bus socket.
// Without either GIO would launch a bus of its own, which no notification service listens on.
bool HasSessionBus() {
    if (char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
}

}  // namespace

bool TDesktopNotice::Show(char const* application, char const* summary, char const* body) {
    if (!HasSessionBus()) {
        WriteDbg("Notice: no session bus, so no desktop notice");
        return false;
    }
    TGio gio;
    if (!LoadGio(&gio)) return false;
    GError* error = nullptr;
    GDBusConnection* bus = gio.busGet(G_BUS_TYPE_SESSION, nullptr, &error);
    GVariant* reply = nullptr;
    if (bus) {
        // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        // no actions, no hints, the service's own time on the screen.
        GVariant* arguments = gio.variantNew("(susssasa{sv}i)", application, 0u, "", summary, body, nullptr, nullptr, -1);
        reply = gio.call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
                         nullptr, &error);
        gio.objectUnref(bus);
    }
    if (error) {
        WriteDbg("Notice: the desktop shows no notice: %s", error->message);
        gio.errorFree(error);
    }
    if (!reply) return false;
    gio.variantUnref(reply);
    return true;
}
