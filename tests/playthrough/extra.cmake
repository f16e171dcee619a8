# The second run plays on the archive the build packs beside the game.
add_dependencies(test_${name} packed_assets)
# The recording of the front end measures levels against wall-clock marks: on a loaded machine
# the mixer falls behind and a gap appears that a player would not hear, so it runs alone.
set(QM_SERIAL_TESTS "Playthrough.TheFrontEndIsNeverSilentAndItsSlidersAndMuteAreHeard")
