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

# One GoogleTest executable per folder under tests/ (its sub-folders
# included), linked with the library of the same name and the tools library
# (fixtures write packs and files with the tools' writers). tests/support
# holds helpers shared by several of them.
function(kv_tests_for_all)
  set(KV_TEST_TARGETS "")
  file(GLOB dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(name ${dir} NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources OR name STREQUAL "support")
      continue()
    endif()
    add_executable(test_${name} ${sources})
    list(APPEND KV_TEST_TARGETS test_${name})
    set(lib kv_${name})
    if(NOT TARGET ${lib})
      set(lib kv_app)
    endif()
    target_link_libraries(test_${name} PRIVATE ${lib} kv_tools GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE
      KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      KV_BUILD_DATA_DIR="${PROJECT_BINARY_DIR}/packs")
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endforeach()
  set(KV_TEST_TARGETS ${KV_TEST_TARGETS} PARENT_SCOPE)
endfunction()

if(KV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KV_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
