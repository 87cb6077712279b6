# Every third-party dependency, found once; scripts/setup installs them all.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network WebSockets Concurrent Test Multimedia Sensors DBus)
# QTest's data-file lookup (QFINDTESTDATA, unused here) would put the clone's own folders on the
# command line of every source that links QtTest: no other clone could reuse their compiled objects.
get_target_property(_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_qt_test_definitions}")
find_package(QCoro6 REQUIRED COMPONENTS Core Network WebSockets)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Threads REQUIRED)
# libcrypto: the host makes its own signaling certificate (Qt has no API for that).
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(PkgConfig REQUIRED)
find_package(tg_owt REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(ZXing REQUIRED)
# Without it zxing 1.4 prints a note in every file that includes it; the code reads bytes() only,
# which it leaves as they are.
set_property(TARGET ZXing::ZXing APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ZX_USE_UTF8)
find_package(X11 REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
# libxdo ships no pkg-config file.
find_library(XDO_LIBRARY xdo REQUIRED)
find_path(XDO_INCLUDE_DIR xdo.h REQUIRED)
add_library(xdo::xdo UNKNOWN IMPORTED)
set_target_properties(xdo::xdo PROPERTIES IMPORTED_LOCATION "${XDO_LIBRARY}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${XDO_INCLUDE_DIR}")
