# The audio manager tests encode their own Ogg Vorbis tones, so they need the Vorbis encoder.
pkg_check_modules(QM_SOUND_TEST_DEPS REQUIRED IMPORTED_TARGET vorbisenc)
target_link_libraries(test_${name} PRIVATE PkgConfig::QM_SOUND_TEST_DEPS)
target_sources(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support/oggtone.cpp)
