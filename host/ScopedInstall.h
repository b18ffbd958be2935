#pragma once
#include <utility>

namespace host {

// Installs a backend for the lifetime of the guard and then puts back the one
// that was installed before it, so guards nest. Exchange installs its argument
// and returns what it replaced (null for the default).
template <typename T, T (*Exchange)(T)>
class ScopedInstall {
public:
    explicit ScopedInstall(T installed) : previous_(Exchange(std::move(installed))) {}
    ~ScopedInstall() { Exchange(std::move(previous_)); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    T previous_;
};

}  // namespace host
