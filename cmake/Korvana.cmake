# Helpers shared by the subsystem folders.

# korvana_module(<target> [DEPS <libs>...])
# A library (KORVANA_MODULE_KIND) of every .cpp in the calling folder; its headers are reached as "<folder>/<Unit>.h"
# from the src/ root, also from within the folder.
function(korvana_module target)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # The headers join the sources, so that moc (AUTOMOC) finds every Q_OBJECT class of a Qt module.
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${target} ${KORVANA_MODULE_KIND} ${sources} ${headers})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# korvana_test(<name> [SOURCES <files>...] [DEPS <libs>...])
# One GoogleTest executable, registered with CTest: of the SOURCES given, else of every .cpp in the
# calling tests folder. Tests find the program folder, their own folder and the source tree through
# the definitions below.
function(korvana_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  if(T_SOURCES)
    set(sources ${T_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  # Every test program takes the locale of its environment, as the window program does, so that
  # the run under a comma-decimal locale reaches every number the code writes or reads.
  list(APPEND sources ${CMAKE_SOURCE_DIR}/tests/support/EnvironmentLocale.cpp
                      ${CMAKE_SOURCE_DIR}/tests/support/TestFolders.cpp
                      ${CMAKE_SOURCE_DIR}/tests/support/TestFiles.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_DEPS} korvana_platform GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KORVANA_BIN_DIR="${KORVANA_BIN_DIR}"
    KORVANA_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    KORVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The leak checker's options for every test and the programs it starts. intercept_tls_get_addr=0:
  # this toolchain's runtime guesses where a module's dynamic TLS block begins from a header that
  # glibc 2.19 placed before it; the blocks of glibc 2.36 are plain malloc chunks, so a small one
  # that lies 16 bytes past a page boundary is taken for such a header and the leak check at exit
  # scans a made-up range and dies (whether one lies there follows the heap's layout, which the
  # locale changes). Without the interceptor the blocks are still scanned, as the heap chunks that
  # the threads' TLS descriptors point at, so no leak goes unseen.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:intercept_tls_get_addr=0")
endfunction()

# Copies the run-time folders next to the program at every build.
function(korvana_copy_runtime_folders)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir})
      add_custom_target(copy_${dir} ALL
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/${dir} ${KORVANA_BIN_DIR}/${dir})
    endif()
  endforeach()
endfunction()
