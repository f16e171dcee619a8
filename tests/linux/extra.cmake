# The movie window's test finds the movie window among the X server's windows.
pkg_check_modules(QM_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(test_${name} PRIVATE PkgConfig::QM_X11)
