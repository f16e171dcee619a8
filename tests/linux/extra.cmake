# The movie window's test finds the movie window among the X server's windows.
pkg_check_modules(QM_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(test_${name} PRIVATE PkgConfig::QM_X11)
# The movie window's tests wait on a web view in processes of its own under their own X server,
# with time limits: they run alone, so a loaded machine cannot make them miss one.
set(QM_SERIAL_TESTS "MovieWindowTest.*")
