# The Debian package of both programs: `cpack -G DEB` in a build folder gives
# tolvane-decoder_<version>_<architecture>.deb (scripts/package.sh makes one from a clean
# Release build). What goes into it is whatever `cmake --install` installs.

# The address the Info window shows as the program's home page.
set(TOLVANE_HOMEPAGE "https://example.org/")
set(TOLVANE_PACKAGE_NAME tolvane-decoder)

set(CPACK_PACKAGE_NAME ${TOLVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tolvane-1 ground-station team")
set(CPACK_PACKAGE_CONTACT "Tolvane-1 ground-station team <station@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TOLVANE_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decode Tolvane-1 telemetry frames from ground-station logs")
# Lines are kept under 80 characters, as package managers show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Reads the text logs of the Tolvane-1 ground station, finds every telemetry"
  "frame in them and decodes each into its eleven channel values (a solar charge"
  "current, three battery voltages, seven internal temperatures) and three status"
  "bytes."
  ""
  "The desktop program tolvane-decoder pages through the frames, plots any channel"
  "over all frames and writes a decoded plain-text report beside the log; the"
  "command-line tool tolvane-tlm writes the same reports without a window; the"
  "Python module tolvane gives the frames to numpy and pandas.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries are found by dpkg-shlibdeps; the fonts the windows draw with are added here:
# DejaVu Sans from fonts-dejavu-core, DejaVu Sans Condensed from fonts-dejavu-extra.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
if(TOLVANE_BUILD_PYTHON)
  # The Python module is built for one Python version and reaches into numpy through its C
  # interface, as Debian's own Python packages declare it; pandas only for DataFrames.
  math(EXPR next_minor "${Python_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
    ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}~)"
    ", python3 (<< ${Python_VERSION_MAJOR}.${next_minor}), python3-numpy, python3-numpy-abi9")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas")
endif()

include(CPack)
