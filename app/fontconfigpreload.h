#pragma once
// Reads the desktop's font configuration on a thread of its own while the application connects
// to the display, rather than when the window first measures a caption.
#include <thread>

namespace zapp {

class FontConfigPreload {
  public:
    // Starts reading at once; where the system has no font configuration to read, does nothing.
    FontConfigPreload();
    // Waits for the reading to end.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Returns once the configuration is read, so that the window's first font lookup finds it
    // ready rather than reading it a second time alongside.
    void wait();

  private:
    std::thread m_reader;
};

} // namespace zapp
