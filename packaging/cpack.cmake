# The Debian package "zrt1setup": everything the install rules put in place, under /usr. Its
# dependencies are not typed here: dpkg-shlibdeps computes them from the installed binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zrt1setup)
set(CPACK_PACKAGE_VENDOR ${ZRT_MAKER_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up and watch ZRT-1 valve control units over Modbus RTU")
set(CPACK_PACKAGE_DESCRIPTION
    "ZRT1Setup is a desktop tool with which an operator connects a serial port to the Modbus RTU \
line of a ZRT-1 valve control unit (19200 baud, 8N1). It polls the unit four times a second and \
shows its inputs, faults and valve state as indicators, edits and writes its timing parameters, \
sends open, close, stop and reset commands, and searches the line for units.\n\
The package also holds zrt1-sim, a simulated unit on a pseudo-terminal for trying the tool \
without hardware, and the zrtutils string and file helper library with its headers and CMake \
package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZRT_MAKER_COMPANY} <zrt1setup@norvant.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${ZRT_MAKER_WEB}/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package carries its own shared library: record it for dpkg and let ldconfig learn it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The window shows the Russian standard buttons from Qt's own translation.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)

include(CPack)
