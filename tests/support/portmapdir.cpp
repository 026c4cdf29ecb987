/*
 * Gives each test its own configuration home. The constructor makes a fresh /tmp directory, points
 * XDG_CONFIG_HOME at it and creates the port map folder. The destructor deletes the directory and
 * restores the variable.
 */
#include "tests/support/portmapdir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "link/portmap.h"

namespace ztest {

PortMapDir::PortMapDir() {
    char tmpl[] = "/tmp/zrt-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    m_root = tmpl;
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        m_hadXdg = true;
        m_oldXdg = old;
    }
    setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
    std::filesystem::create_directories(zlink::PortMapFolder());
}

PortMapDir::~PortMapDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
    if (m_hadXdg)
        setenv("XDG_CONFIG_HOME", m_oldXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

void PortMapDir::map(int n, const std::string& target) const {
    const std::filesystem::path link =
        std::filesystem::path(zlink::PortMapFolder()) / ("COM" + std::to_string(n));
    std::error_code ec;
    // An existing link is removed first because create_symlink throws when the name exists, so map
    // can retarget the same port.
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(target, link);
}

} // namespace ztest
