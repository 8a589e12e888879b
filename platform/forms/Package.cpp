/*
 * Loads a shared library and binds its procedures by name, then runs them in order: Initialize
 * during construction, IniProc on request, Finalize on destruction.
 */
#include "platform/forms/Package.h"

#include <dlfcn.h>

#include <filesystem>

namespace plat {

TPackage::TPackage(std::string path) : path_(std::move(path)) {
    // RTLD_NOW: a package with a missing symbol is refused here, not at its first use.
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw EPackageError("Não foi possível carregar o pacote \"" + path_ +
                            "\": " + (why ? why : "erro desconhecido"));
    }
    dlerror();
    void* entry = dlsym(handle, "IniProc");
    if (!entry) {
        dlclose(handle);
        throw EPackageError("O pacote \"" + path_ + "\" não exporta o procedimento IniProc.");
    }
    iniProc_ = reinterpret_cast<void (*)()>(entry);
    // If Initialize throws, construction fails and the destructor does not run, so Finalize is not
    // called.
    if (void* init = dlsym(handle, "Initialize"))
        reinterpret_cast<void (*)()>(init)();
    // Null when the package exports no Finalize; the destructor tests for that.
    finalize_ = reinterpret_cast<void (*)()>(dlsym(handle, "Finalize"));
}

TPackage::~TPackage() {
    if (finalize_)
        finalize_();
}

void TPackage::IniProc() {
    iniProc_();
}

std::string TPackage::DefaultPath() {
    // Starts from the executable's real path, so the working directory does not matter:
    // /opt/x/bin/app gives /opt/x/lib/libPkg_zep00700.so.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return (program.parent_path() / ".." / "lib" / "libPkg_zep00700.so")
        .lexically_normal()
        .string();
}

} // namespace plat
