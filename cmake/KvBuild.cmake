# Project-wide compile rules and the helpers that declare one library per folder.

# LLVM's linker where it is installed: it links the sanitizer-instrumented
# test and fuzz programs about three times faster than the default one.
find_program(KV_LLD ld.lld)
option(KV_USE_LLD "Link with ld.lld when it is installed" ON)
if(KV_USE_LLD AND KV_LLD)
  add_link_options(-fuse-ld=lld)
endif()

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
if(KV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
# ThreadSanitizer instruments only the code that runs on threads of its own:
# the network transport, its tests and the test peer, and what a series of
# battles runs on several threads (foundation, physics, battle); everything
# else builds plain and cheap, and links the runtime, whose lock
# interceptors see every synchronisation.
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
# The library sources ThreadSanitizer instruments.
set(KV_TSAN_SOURCES "^${KV_SRC}/(protocol/(transport|session)|foundation|physics|battle)/")
set(KV_ALL_LIBS "" CACHE INTERNAL "")

# Libraries compile as unity builds: each generated source includes up to
# KV_UNITY_BATCH of the library's files (in path order), so the shared
# headers are parsed once per batch instead of once per file. File-local
# names must therefore be unique within a library. The batches include
# their files by paths relative to themselves, so they read the same in
# every clone and the compiler cache serves one clone's objects to another
# (CMake's own unity sources hold absolute paths).
option(KV_UNITY "Compile the libraries as unity builds" ON)
set(KV_UNITY_BATCH 16 CACHE STRING "Sources per unity translation unit")

# kv_unity_sources(<target> <out-var> <sources...>): the batch sources of
# <target>, or the sources themselves without KV_UNITY. Files given
# KV_TSAN_FLAGS (threaded) batch apart from the others.
function(kv_unity_sources target out)
  if(NOT KV_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir ${PROJECT_BINARY_DIR}/unity/${target})
  set(plain ${ARGN})
  set(threaded "")
  if(KV_TSAN)
    set(threaded ${ARGN})
    list(FILTER threaded INCLUDE REGEX "${KV_TSAN_SOURCES}")
    list(FILTER plain EXCLUDE REGEX "${KV_TSAN_SOURCES}")
  endif()
  set(batches "")
  foreach(kind plain threaded)
    set(files ${${kind}})
    list(SORT files)
    set(index 0)
    list(LENGTH files left)
    while(left GREATER 0)
      set(content "")
      set(count 0)
      while(left GREATER 0 AND count LESS KV_UNITY_BATCH)
        list(POP_FRONT files file)
        file(RELATIVE_PATH rel ${dir} ${file})
        string(APPEND content "#include \"${rel}\"\n")
        math(EXPR count "${count} + 1")
        math(EXPR left "${left} - 1")
      endwhile()
      set(batch ${dir}/${kind}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      if(kind STREQUAL "threaded")
        set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS "${KV_TSAN_FLAGS}")
      endif()
      list(APPEND batches ${batch})
      math(EXPR index "${index} + 1")
    endwhile()
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# The build's own paths reach only two generated sources, never a compile
# command: every other object is then the same in any clone, and the
# compiler cache (base_dir set to the clone) serves one clone's objects to
# another. kv_build_paths holds where the build puts the packed sample data,
# the bundle's default location at run time.
# KV_PACKS_FROM: another build's packs folder to use instead of building
# the packs here. The packs are data, the same from every configuration's
# tools, so CI's second and later configurations (ThreadSanitizer, clang,
# release) read the ASan build's instead of compiling the pack tools and
# their libraries again and running them.
set(KV_PACKS_FROM "" CACHE PATH "Use the packs already built in this folder instead of building them")
if(KV_PACKS_FROM)
  set(KV_PACKS_USED ${KV_PACKS_FROM})
else()
  set(KV_PACKS_USED ${PROJECT_BINARY_DIR}/packs)
endif()
set(KV_GENERATED ${PROJECT_BINARY_DIR}/generated)
file(GENERATE OUTPUT ${KV_GENERATED}/DefaultDataDirectory.cpp CONTENT
"// Generated by the build: the packs folder of this build.
const char* kvDefaultDataDirectory() { return \"${KV_PACKS_USED}\"; }
")
add_library(kv_build_paths STATIC ${KV_GENERATED}/DefaultDataDirectory.cpp)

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
    kv_unity_sources(${target} compiled ${sources})
    add_library(${target} STATIC ${compiled})
    if(KV_TSAN AND NOT KV_UNITY)
      set(threaded ${sources})
      list(FILTER threaded INCLUDE REGEX "${KV_TSAN_SOURCES}")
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
  # What the layer check needs: the folder, the sub-folders that are other
  # libraries, and the libraries of ours this one may use.
  set(deps "")
  foreach(dep ${KV_DEPENDS})
    if(dep MATCHES "^kv_")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KV_LAYER_LIBS ${target})
  set_property(GLOBAL PROPERTY KV_LAYER_DIR_${target} ${KV_DIR})
  set_property(GLOBAL PROPERTY KV_LAYER_DEPS_${target} "${deps}")
endfunction()

# kv_layer_check(): a test that fails when a file includes a header of a
# library its own library may not use (a lower floor reaching a higher one).
# The rules are the libraries' DEPENDS, written out with their closures for
# cmake/CheckLayers.cmake; the programs' entry points (EXCLUDEd folders that
# are no library) may include anything.
function(kv_layer_check)
  get_property(libs GLOBAL PROPERTY KV_LAYER_LIBS)
  set(text "")
  foreach(lib ${libs})
    get_property(dir GLOBAL PROPERTY KV_LAYER_DIR_${lib})
    # The closure of DEPENDS, breadth first.
    set(closure "")
    get_property(queue GLOBAL PROPERTY KV_LAYER_DEPS_${lib})
    while(queue)
      list(POP_FRONT queue dep)
      if(NOT dep IN_LIST closure)
        list(APPEND closure ${dep})
        get_property(more GLOBAL PROPERTY KV_LAYER_DEPS_${dep})
        list(APPEND queue ${more})
      endif()
    endwhile()
    string(APPEND text "list(APPEND KV_LAYER_LIBS ${lib})\nset(KV_LAYER_DIR_${lib} \"${dir}\")\nset(KV_LAYER_USES_${lib} \"${closure}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.cmake "${text}")
  add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DKV_SRC=${KV_SRC} -DKV_LAYERS=${CMAKE_BINARY_DIR}/layers.cmake
           -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
endfunction()

# kv_subsystem(<folder> [DEPENDS ...]): library kv_<folder> from src/<folder>.
function(kv_subsystem name)
  kv_library(kv_${name} DIR ${name} ${ARGN})
endfunction()

# Options for the test programs' own sources, after the build type's: CI
# gives "-O0;-g1" (the libraries keep theirs), which compiles a test file
# several times faster under the sanitizers.
set(KV_TEST_FLAGS "" CACHE STRING "Extra compile options for test sources")
# Test programs batch their files as the libraries do (gtest and the shared
# fixtures are parsed once per batch: most of a test file's compile time), so
# file-local names must be unique within a test folder too.
option(KV_UNITY_TESTS "Compile the test programs as unity builds" ${KV_UNITY})
set(KV_UNITY_TEST_BATCH 8 CACHE STRING "Test sources per unity translation unit")

# kv_test_executable(<target> <sources...>): a test program's executable,
# its sources batched KV_UNITY_TEST_BATCH to a unit with KV_UNITY_TESTS.
function(kv_test_executable target)
  if(KV_UNITY_TESTS)
    set(KV_UNITY ON)
    set(KV_UNITY_BATCH ${KV_UNITY_TEST_BATCH})
    kv_unity_sources(${target} compiled ${ARGN})
    add_executable(${target} ${compiled})
    # Fixtures in unnamed namespaces are fine in a batch: gcc only flags them
    # because the included files look like headers to it.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  else()
    add_executable(${target} ${ARGN})
  endif()
endfunction()

# kv_test_program(<target> <folder name> <sources...>): a GoogleTest program
# linked with the library of the folder's name (kv_app where there is none)
# and the tools library (fixtures write packs and files with the tools'
# writers); tests/ is on its include path, tests/support holds helpers
# shared by several folders.
function(kv_test_program target name)
  kv_test_executable(${target} ${ARGN})
  set(lib kv_${name})
  # A folder whose library has another name (server: kv_localserver).
  get_property(named GLOBAL PROPERTY KV_TEST_LIB_${name})
  if(named)
    set(lib ${named})
  elseif(NOT TARGET ${lib})
    set(lib kv_app)
  endif()
  # Extra libraries a folder's tests need (the test peer for protocol).
  get_property(extra GLOBAL PROPERTY KV_TEST_LIBS_${name})
  target_link_libraries(${target} PRIVATE ${lib} ${extra} kv_tools kv_test_paths kv_test_gfx
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # KV_TEST_DATA_DIR, KV_BUILD_DATA_DIR and KV_HEADLESS_PATH in every test
  # source, read from the generated kv_test_paths.
  target_compile_options(${target} PRIVATE "SHELL:-include support/BuildPaths.h" ${KV_TEST_FLAGS})
endfunction()

# The test programs' paths (see kv_build_paths): the source tree's test
# data, this build's packs and its kv_headless.
function(kv_test_paths_library)
  file(GENERATE OUTPUT ${KV_GENERATED}/TestPaths.cpp CONTENT
"// Generated by the build: where this build's tests find their inputs.
namespace kvtest {
const char* testDataDirectory() { return \"${PROJECT_SOURCE_DIR}/tests/data\"; }
const char* buildDataDirectory() { return \"${KV_PACKS_USED}\"; }
const char* headlessPath() { return \"$<TARGET_FILE:kv_headless>\"; }
const char* rssProbePath() { return \"$<TARGET_FILE:kv_rss_probe>\"; }
}
")
  add_library(kv_test_paths STATIC ${KV_GENERATED}/TestPaths.cpp)
  # Measures a child program's own peak memory (see tests/support/rss_probe.cpp).
  add_executable(kv_rss_probe ${PROJECT_SOURCE_DIR}/tests/support/rss_probe.cpp)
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

# kv_tsan_test_program(<target> <libraries> <sources...>): a GoogleTest
# program of the ThreadSanitizer build, instrumented itself. Its tests may
# play the real battle from the packed sample data.
function(kv_tsan_test_program target libs)
  # Batched as the other test programs: compiled one by one, each source
  # parsed the server's and the session's headers again.
  kv_test_executable(${target} ${ARGN})
  kv_tsan_instrument(${target})
  target_link_libraries(${target} PRIVATE ${libs} kv_tools kv_test_paths
    GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE "SHELL:-include support/BuildPaths.h")
  if(TARGET kv_packs)
    add_dependencies(${target} kv_packs)
  endif()
endfunction()

# One GoogleTest executable test_<folder> per folder under tests/ (its
# sub-folders included), each case a ctest test.
function(kv_tests_for_all)
  set(KV_TEST_TARGETS "")
  kv_test_folders(names)
  foreach(name ${names})
    kv_test_program(test_${name} ${name} ${${name}_sources})
    list(APPEND KV_TEST_TARGETS test_${name})
    # LeakSanitizer reads the dynamic TLS of Mesa's dlopened driver through stale
    # records once the GL tests have run and crashes at exit; static TLS and the
    # heap are still scanned.
    set(sanitizer_env "ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    if(KV_TEST_SHARDS GREATER 0)
      # A few processes per program instead of one per case: under the
      # sanitizers starting a test program costs about half a second.
      # The application's scripted screen runs (korvane's, mostly drawing
      # and golden pictures) are a group of their own, labelled "korvane":
      # CI runs them against a release korvane (KV_KORVANE), and keeps
      # under the sanitizers only the runs of memory paths (bad options and
      # scripts, missing data, kills, sign-in conflicts, two clients, device
      # links); the damaged-data runs are not Korvane* suites and stay too.
      set(groups "${name}|*")
      if(name STREQUAL "app")
        set(memory "KorvaneProgram.ScriptFaults*:KorvaneProgram.BadOptions*:KorvaneProgram.WithoutADisplay*:KorvaneProgram.AContextThatCannot*:KorvaneProgram.MissingGameData*:KorvaneProgram.AnIncompleteFlow*:KorvaneKilled.*:KorvaneConflict.*:KorvaneTwoClients.*:KorvaneDeviceLink.*")
        set(groups "${name}|*-Korvane*:*/KorvaneWindowFlow.*" "${name}_korvane_memory|${memory}"
          "${name}_korvane|Korvane*:*/KorvaneWindowFlow.*-${memory}")
      endif()
      foreach(group ${groups})
        string(REPLACE "|" ";" parts "${group}")
        list(GET parts 0 test)
        list(GET parts 1 filter)
        # The scripted screens' runs mostly wait (frames at a player's pace):
        # twice the shards, to run more of them at once.
        set(shards ${KV_TEST_SHARDS})
        if(test STREQUAL "${name}_korvane")
          math(EXPR shards "${KV_TEST_SHARDS} * 2")
        endif()
        math(EXPR last "${shards} - 1")
        foreach(shard RANGE ${last})
          add_test(NAME test_${test}/${shard} COMMAND test_${name} --gtest_brief=1)
          set_tests_properties(test_${test}/${shard} PROPERTIES ENVIRONMENT
            "${sanitizer_env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};GTEST_FILTER=${filter}")
          if(test STREQUAL "${name}_korvane")
            set_tests_properties(test_${test}/${shard} PROPERTIES LABELS korvane)
          endif()
        endforeach()
      endforeach()
    else()
      gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${sanitizer_env}")
    endif()
  endforeach()
  # The ThreadSanitizer build runs only the tests of the transport and of the
  # session over it, in a binary of their own (no packs, no other
  # subsystem's tests).
  set(transport ${PROJECT_SOURCE_DIR}/tests/protocol/transport)
  if(KV_TSAN AND IS_DIRECTORY ${transport})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${transport}/*.cpp ${PROJECT_SOURCE_DIR}/tests/protocol/session/*.cpp
      ${PROJECT_SOURCE_DIR}/tests/server/*.cpp)
    get_property(extra GLOBAL PROPERTY KV_TEST_LIBS_protocol)
    kv_tsan_test_program(test_transport "kv_protocol;${extra}" ${sources})
  endif()
  # And the battle series played on several threads (a process-wide cache
  # that battles share shows up here first).
  set(series ${PROJECT_SOURCE_DIR}/tests/battle/runner/HeadlessBattleTest.cpp)
  if(KV_TSAN AND EXISTS ${series})
    kv_tsan_test_program(test_series kv_battle ${series})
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
