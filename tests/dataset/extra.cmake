# The sheet trimmer's test draws its fixture sheets with the generator's own canvas and runs
# the generator.
pkg_check_modules(QM_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(test_${name} PRIVATE PkgConfig::QM_TEST_PNG)
add_dependencies(test_${name} qmassetgen)
