# The program tests start the real game.
add_dependencies(test_${name} tinderloft)
target_compile_definitions(test_${name} PRIVATE QM_GAME_BINARY="$<TARGET_FILE:tinderloft>"
  QM_BUILD_DIR="${CMAKE_BINARY_DIR}" QM_CMAKE="${CMAKE_COMMAND}")
# The installed game runs on the packed data.
add_dependencies(test_${name} packed_assets)
add_dependencies(test_${name} qmplayer)
target_compile_definitions(test_${name} PRIVATE QM_PLAYER_BINARY="$<TARGET_FILE:qmplayer>")
# The program tests that play the game as a player does watch it from the X server's side, as
# the movie window's tests do, and click it.
pkg_check_modules(QM_X11 REQUIRED IMPORTED_TARGET x11 xfixes xtst)
target_sources(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/xwindows.cpp)
target_link_libraries(test_${name} PRIVATE PkgConfig::QM_X11)
