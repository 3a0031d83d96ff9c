# Helpers shared by the folder builds.

# vkb_rooms(<room...>): the rooms of a folder that holds several subsystems,
# in the order they build; a room joins when its CMakeLists.txt exists.
macro(vkb_rooms)
  foreach(room ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/CMakeLists.txt)
      add_subdirectory(${room})
    endif()
  endforeach()
endmacro()

# vkb_library(<name> [ENGINE] DEPS <libs...>): a static library from every
# .cpp of the current folder, linked downward to the libraries it names.
# ENGINE libraries also join the link group vkb_engine.
function(vkb_library name)
  cmake_parse_arguments(ARG "ENGINE" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    # Unity batches: each file's own helpers must have names of their own.
    # Sixteen files a batch: fewer parses of the shared headers and fewer
    # copies of the inline code they instantiate, still enough batches a
    # folder for two cores.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${VKB_UNITY_LIBS} UNITY_BUILD_BATCH_SIZE 16)
    if(ARG_ENGINE)
      set(VKB_ENGINE_LIBS ${VKB_ENGINE_LIBS} ${name} CACHE INTERNAL "")
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder of headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vkb_tests(<prefix> [CONSOLE] DEPS <libs...> [SUPPORT <files...>]): every
# *_test.cpp of the current folder in one test program <prefix>_tests, and
# the *_gui_test.cpp files in a second one, <prefix>_gui_tests, that runs
# under an X server of its own; the folder's other .cpp files (recorders of
# engine hooks) go into both, with the SUPPORT files of a sibling room's
# tests. CONSOLE: the tests also run the console program itself, which is
# built first and named to them by VKB_CONSOLE.
# CTest lists each test by its GoogleTest name behind "<prefix>.", labelled
# <prefix> (<prefix>_gui), so `ctest -R`, `ctest -L` and --gtest_filter work.
# Test code is compiled without optimisation and in unity batches of up
# to 64 files, so that most programs are one batch (the GoogleTest macros
# cost far more to optimise and parse than they gain, and each batch
# generates its own copy of every GoogleTest and library template it uses:
# splitting a program of 56 files in three cost a tenth more CPU than one
# batch, a sixth more under the sanitizers); the libraries under test keep
# their own flags.
function(vkb_tests prefix)
  cmake_parse_arguments(ARG "CONSOLE" "" "DEPS;SUPPORT" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(plain "")
  set(gui "")
  set(support "")
  foreach(src ${ARG_SUPPORT})
    get_filename_component(src ${src} ABSOLUTE)
    list(APPEND support ${src})
  endforeach()
  foreach(src ${all})
    if(src MATCHES "_gui_test\\.cpp$")
      list(APPEND gui ${src})
    elseif(src MATCHES "_test\\.cpp$")
      list(APPEND plain ${src})
    else()
      list(APPEND support ${src})
    endif()
  endforeach()
  if(plain)
    vkb_test_program(${prefix}_tests ${prefix} "${plain};${support}" "${ARG_DEPS}" "")
    if(ARG_CONSOLE AND TARGET vkb)
      target_compile_definitions(${prefix}_tests PRIVATE VKB_CONSOLE="$<TARGET_FILE:vkb>")
      add_dependencies(${prefix}_tests vkb)
    endif()
  endif()
  # The sanitizer pass runs no test that needs an X server (the toolkit's
  # libraries keep memory until exit), so it does not build them either.
  if(gui AND NOT VKB_BASE_ONLY AND NOT VKB_SANITIZE)
    vkb_test_program(${prefix}_gui_tests ${prefix} "${gui};${support}" "${ARG_DEPS}" gui)
  endif()
endfunction()

# One precompiled GoogleTest for every test program of the build: compiled
# once, it saves each test batch part of its parse. It is made by an object
# library of its own with the test programs' flags (-fPIE, not the
# libraries' -fPIC, since both compilers refuse a header precompiled with
# other code-generation flags); the programs' own definitions and include
# folders (VKB_CONSOLE, the toolkit's) touch none of its headers.
function(vkb_test_pch)
  if(TARGET vkb_test_pch OR NOT VKB_TEST_PCH)
    return()
  endif()
  set(src ${PROJECT_BINARY_DIR}/vkb_test_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The object that carries the tests' precompiled header.\n")
  endif()
  add_library(vkb_test_pch OBJECT ${src})
  set_target_properties(vkb_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(vkb_test_pch PRIVATE ${VKB_TEST_FLAGS} -fPIE)
  target_link_libraries(vkb_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(vkb_test_pch PRIVATE <gtest/gtest.h> <string> <vector>)
endfunction()

# The entry point of every test program (tests/testmain.cpp), compiled once.
function(vkb_test_main)
  if(TARGET vkb_test_main)
    return()
  endif()
  add_library(vkb_test_main OBJECT ${PROJECT_SOURCE_DIR}/tests/testmain.cpp)
  set_target_properties(vkb_test_main PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(vkb_test_main PRIVATE ${VKB_TEST_FLAGS} -fPIE)
  target_link_libraries(vkb_test_main PRIVATE GTest::gtest)
endfunction()

function(vkb_test_program target prefix srcs deps gui)
  vkb_test_main()
  add_executable(${target} ${srcs} $<TARGET_OBJECTS:vkb_test_main>)
  target_link_libraries(${target} PRIVATE ${deps} GTest::gtest)
  target_compile_options(${target} PRIVATE ${VKB_TEST_FLAGS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${VKB_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 64)
  if(VKB_TEST_PCH)
    vkb_test_pch()
    target_precompile_headers(${target} REUSE_FROM vkb_test_pch)
  endif()
  # One label per test: the discovered tests' properties take no lists.
  # "<prefix>_gui" still matches both `-L <prefix>` and `-LE gui`.
  set(label ${prefix})
  if(gui)
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/xvfb-run.sh)
    set(label ${prefix}_gui)
  endif()
  if(VKB_TEST_SHARDS GREATER 0)
    # A sanitized program takes a good part of a second to start, so each
    # runs in a few shards rather than once per test; a failure is named in
    # the shard's output. A shard runs whole test suites (tests/testmain.cpp),
    # so that a suite's shared fixture is built once.
    math(EXPR last "${VKB_TEST_SHARDS} - 1")
    foreach(k RANGE ${last})
      add_test(NAME ${label}.shard${k} COMMAND ${target}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${label}.shard${k} PROPERTIES LABELS ${label}
        ENVIRONMENT "VKB_SHARD_COUNT=${VKB_TEST_SHARDS};VKB_SHARD_INDEX=${k};VKB_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    endforeach()
  else()
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS ${label} ENVIRONMENT "VKB_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
