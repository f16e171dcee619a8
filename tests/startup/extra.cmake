# The program tests start the real game.
add_dependencies(test_${name} tinderloft)
target_compile_definitions(test_${name} PRIVATE QM_GAME_BINARY="$<TARGET_FILE:tinderloft>")
add_dependencies(test_${name} qmplayer)
target_compile_definitions(test_${name} PRIVATE QM_PLAYER_BINARY="$<TARGET_FILE:qmplayer>")
