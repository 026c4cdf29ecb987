#pragma once

#include <string>

// The per-user place of one test under Wine, the counterpart of PortMapDir on Linux: the
// maker's registry key (HKEY_CURRENT_USER\Software\Norvant, where the window keeps its settings)
// removed when the object is made and again when it goes, and a throwaway folder for the test's
// files. The COM ports are the prefix's own, which zrt-wine-runner maps.
//
// Removing the key is only done in a Wine prefix, which the scripts make for the tests and
// remove afterwards: on Windows itself the constructor throws rather than touch the settings
// of the user who runs the tests.
namespace ztest {

class WineUserPlace {
  public:
    WineUserPlace();
    ~WineUserPlace();
    WineUserPlace(const WineUserPlace&) = delete;
    WineUserPlace& operator=(const WineUserPlace&) = delete;

    // The throwaway folder, by its Windows name.
    const std::string& configHome() const { return m_root; }

  private:
    std::string m_root;
};

} // namespace ztest
