// Keeping a damaged file beside its name before it is saved over.
#include "files/moveaside.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "files/file.h"
#include "foundation/debug.h"

bool MoveDamagedFileAside(str const& resourceName, char const* owner) {
    str location = TFile::TranslateResource(resourceName, false);
    if (location.empty()) return true;
    std::error_code error;
    std::filesystem::path path(location.c_str());
    if (!std::filesystem::exists(path, error)) return true;
    // The names go on as far as they are taken: each aside copy may be the only one of an
    // earlier damage, so none is ever replaced, and a full set of names never stops a save.
    for (unsigned long i = 0;; ++i) {
        auto aside = path;
        aside += i == 0 ? std::string(".damaged") : ".damaged" + std::to_string(i);
        if (std::filesystem::exists(aside, error)) continue;
        std::filesystem::rename(path, aside, error);
        if (error) break;
        WriteDbg("%s: the damaged %s was kept as %s", owner, resourceName.c_str(), aside.c_str());
        return true;
    }
    WriteDbg("%s: the damaged %s could not be moved aside; not saving over it", owner,
             resourceName.c_str());
    return false;
}
