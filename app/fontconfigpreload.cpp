#include "app/fontconfigpreload.h"

#include <system_error>

#ifdef ZRT_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace zapp {

// Parsing the configuration files and mapping the font caches takes a few milliseconds of file
// reading that does not depend on the display, while building the application's connection to
// the display is mostly waiting for it. Fontconfig keeps one configuration a process and is safe
// to start from any thread: Qt's own start-up call then finds it loaded.
FontConfigPreload::FontConfigPreload() {
#ifdef ZRT_HAVE_FONTCONFIG
    try {
        m_reader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads the configuration itself when it first needs it.
    }
#endif
}

FontConfigPreload::~FontConfigPreload() {
    wait();
}

void FontConfigPreload::wait() {
    if (m_reader.joinable())
        m_reader.join();
}

} // namespace zapp
