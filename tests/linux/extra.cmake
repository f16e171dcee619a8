# The movie window's test finds the movie window among the X server's windows and reads the
# pointer's image.
pkg_check_modules(QM_X11 REQUIRED IMPORTED_TARGET x11 xfixes xtst)
target_sources(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/xwindows.cpp)
target_link_libraries(test_${name} PRIVATE PkgConfig::QM_X11)
# The movie window's tests wait on a web view in processes of its own under their own X server,
# with time limits: they run alone, so a loaded machine cannot make them miss one.
set(QM_SERIAL_TESTS "MovieWindowTest.*")
