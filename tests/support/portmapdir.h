#pragma once

#include <string>

// A throwaway per-user configuration folder for one test: XDG_CONFIG_HOME points at it while
// the object lives, so the port map and the settings of the operator stay untouched.
namespace ztest {

class PortMapDir {
  public:
    PortMapDir();
    ~PortMapDir();
    PortMapDir(const PortMapDir&) = delete;
    PortMapDir& operator=(const PortMapDir&) = delete;

    const std::string& configHome() const { return m_root; }
    // Makes COM<n> of the port map a symlink to `target`.
    void map(int n, const std::string& target) const;

  private:
    std::string m_root;
    std::string m_oldXdg;
    bool m_hadXdg = false;
};

} // namespace ztest
