# Project-wide compile rules and the helpers that declare one library per folder.

# Determinism: signed overflow wraps, no fused multiply-add, no fast-math.
add_compile_options(-fwrapv -ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra)
if(KV_WERROR)
  add_compile_options(-Werror)
endif()
if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer instruments only the code that runs threads of its own (the
# network transport, its tests and the test peer); everything else builds
# plain and cheap, and links the runtime, whose lock interceptors see every
# synchronisation.
set(KV_TSAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer -g -O1)
if(KV_TSAN)
  add_link_options(-fsanitize=thread)
endif()
function(kv_tsan_instrument target)
  if(KV_TSAN)
    target_compile_options(${target} PRIVATE ${KV_TSAN_FLAGS})
  endif()
endfunction()

set(KV_SRC ${PROJECT_SOURCE_DIR}/src)
# Where the build puts the packed sample data; the bundle location at run time.
add_compile_definitions(KV_DEFAULT_DATA_DIR="${PROJECT_BINARY_DIR}/packs")
set(KV_ALL_LIBS "" CACHE INTERNAL "")

# kv_library(<target> DIR <folder under src> [EXCLUDE <sub-folders>] [DEPENDS ...])
# Sources are every .cpp in the folder and its sub-folders, except those of
# EXCLUDE (sub-folders that are libraries of their own); an empty folder gives
# an interface target so that upper layers can link it before it has code.
function(kv_library target)
  cmake_parse_arguments(KV "" "DIR" "DEPENDS;PACKAGES;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${KV_SRC}/${KV_DIR}/*.cpp ${KV_SRC}/${KV_DIR}/*.c)
  foreach(sub ${KV_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${KV_SRC}/${KV_DIR}/${sub}/")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    if(KV_TSAN)
      set(threaded ${sources})
      list(FILTER threaded INCLUDE REGEX "^${KV_SRC}/protocol/(transport|session)/")
      if(threaded)
        set_source_files_properties(${threaded} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${KV_TSAN_FLAGS}")
      endif()
    endif()
    target_include_directories(${target} PUBLIC ${KV_SRC})
    target_link_libraries(${target} PUBLIC ${KV_DEPENDS} ${KV_PACKAGES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${KV_SRC})
    target_link_libraries(${target} INTERFACE ${KV_DEPENDS} ${KV_PACKAGES})
  endif()
  set(KV_ALL_LIBS ${KV_ALL_LIBS} ${target} CACHE INTERNAL "")
endfunction()

# kv_subsystem(<folder> [DEPENDS ...]): library kv_<folder> from src/<folder>.
function(kv_subsystem name)
  kv_library(kv_${name} DIR ${name} ${ARGN})
endfunction()

# kv_test_program(<target> <folder name> <sources...>): a GoogleTest program
# linked with the library of the folder's name (kv_app where there is none)
# and the tools library (fixtures write packs and files with the tools'
# writers); tests/ is on its include path, tests/support holds helpers
# shared by several folders.
function(kv_test_program target name)
  add_executable(${target} ${ARGN})
  set(lib kv_${name})
  if(NOT TARGET ${lib})
    set(lib kv_app)
  endif()
  # Extra libraries a folder's tests need (the test peer for protocol).
  get_property(extra GLOBAL PROPERTY KV_TEST_LIBS_${name})
  target_link_libraries(${target} PRIVATE ${lib} ${extra} kv_tools GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    KV_BUILD_DATA_DIR="${PROJECT_BINARY_DIR}/packs")
endfunction()

# The folders under tests/ that hold tests, with their sources in
# <folder>_sources.
function(kv_test_folders out)
  set(names "")
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    get_filename_component(name ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR name STREQUAL "support")
      continue()
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(sources)
      list(APPEND names ${name})
      set(${name}_sources ${sources} PARENT_SCOPE)
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# One GoogleTest executable test_<folder> per folder under tests/ (its
# sub-folders included), each case a ctest test.
function(kv_tests_for_all)
  set(KV_TEST_TARGETS "")
  kv_test_folders(names)
  foreach(name ${names})
    kv_test_program(test_${name} ${name} ${${name}_sources})
    list(APPEND KV_TEST_TARGETS test_${name})
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
  # The ThreadSanitizer build runs only the tests of the transport and of the
  # session over it, in a binary of their own (no packs, no other
  # subsystem's tests).
  set(transport ${PROJECT_SOURCE_DIR}/tests/protocol/transport)
  if(KV_TSAN AND IS_DIRECTORY ${transport})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${transport}/*.cpp ${PROJECT_SOURCE_DIR}/tests/protocol/session/*.cpp)
    add_executable(test_transport ${sources})
    kv_tsan_instrument(test_transport)
    get_property(extra GLOBAL PROPERTY KV_TEST_LIBS_protocol)
    target_link_libraries(test_transport PRIVATE kv_protocol ${extra} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(test_transport PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
  set(KV_TEST_TARGETS ${KV_TEST_TARGETS} PARENT_SCOPE)
endfunction()

# The determinism check of a second configuration: per folder under tests/,
# a program digest_<folder> built from only the files that hold a test whose
# name matches *Digest*, to run with --gtest_filter='*Digest*' (scripts/test.sh). Editing
# a test file re-runs the configuration, so a digest added anywhere counts.
function(kv_digest_tests_for_all)
  set(KV_DIGEST_TARGETS "")
  kv_test_folders(names)
  foreach(name ${names})
    set(digest_sources "")
    foreach(src ${${name}_sources})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
      file(STRINGS ${src} hits REGEX "TEST(_F|_P)?\\([^)]*Digest")
      if(hits)
        list(APPEND digest_sources ${src})
      endif()
    endforeach()
    if(digest_sources)
      kv_test_program(digest_${name} ${name} ${digest_sources})
      list(APPEND KV_DIGEST_TARGETS digest_${name})
    endif()
  endforeach()
  set(KV_DIGEST_TARGETS ${KV_DIGEST_TARGETS} PARENT_SCOPE)
endfunction()

if(KV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
