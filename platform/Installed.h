#pragma once
// A program-wide service that a program or a test installs: the installed
// implementation, or a silent one (does nothing) until something is
// installed. Each service keeps one of these behind its accessor and its
// install function.
namespace platform {

template <class Interface, class Silent>
class Installed {
public:
    Interface &get() { return m_installed ? *m_installed : m_silent; }
    // Installs `i` (not owned; null restores the silent one).
    void install(Interface *i) { m_installed = i; }

private:
    Silent m_silent;
    Interface *m_installed = nullptr;
};

}  // namespace platform
