# The program tests start the real game.
add_dependencies(test_${name} tinderloft)
target_compile_definitions(test_${name} PRIVATE QM_GAME_BINARY="$<TARGET_FILE:tinderloft>"
  QM_BUILD_DIR="${CMAKE_BINARY_DIR}" QM_CMAKE="${CMAKE_COMMAND}")
# The installed game runs on the packed data.
add_dependencies(test_${name} packed_assets)
add_dependencies(test_${name} qmplayer)
target_compile_definitions(test_${name} PRIVATE QM_PLAYER_BINARY="$<TARGET_FILE:qmplayer>")
