# The second run plays on the archive the build packs beside the game.
add_dependencies(test_${name} packed_assets)
