# Shared build helpers: every target of the project goes through these, so warnings,
# sanitizers and include roots are set in one place.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(WR_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")
set(WR_ASSETS_DIR "${PROJECT_SOURCE_DIR}/assets")

function(wr_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(WR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    # The sanitizers' instrumentation makes GCC 12 report uninitialised uses inside the
    # standard library (std::function in std::regex) that cannot happen; the release build
    # keeps the warning.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    target_compile_definitions(${target} PRIVATE WR_SANITIZED)
  endif()
  target_compile_definitions(${target} PRIVATE WR_ASSETS_DIR="${WR_ASSETS_DIR}")
endfunction()

# wr_library(NAME SOURCES ... DEPS ...)
# A static library under src/. Its public include root is src/, so code includes
# "platform/core/GameObject.h". Project libraries (wr_*) among DEPS are not linked here:
# they are recorded, and every program links the whole closure at once (see wr_link).
function(wr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${WR_SOURCE_ROOT}")
  set(project_deps "")
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "^wr_")
      list(APPEND project_deps ${dep})
      # Its include folders still flow; its external libraries reach programs through wr_link.
      target_include_directories(${name} PUBLIC "$<TARGET_PROPERTY:${dep},INTERFACE_INCLUDE_DIRECTORIES>")
    else()
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
  set_property(TARGET ${name} PROPERTY WR_DEPS ${project_deps})
  if(NOT name MATCHES "^wr_test")
    set_property(GLOBAL APPEND PROPERTY WR_ALL_LIBRARIES ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  wr_target_defaults(${name})
  wr_unity(${name})
endfunction()

# Compiles the target's sources in batches of several files each (CMake's unity build), which
# parses the shared headers and instantiates the shared templates once per batch instead of
# once per source: a third of a clean build's time. Sources of one library therefore share
# one translation unit: names in their anonymous namespaces must differ, and types a header
# declares must not hold types of an anonymous namespace. Test programs are not batched: their
# files' local names (kFrame, kStep...) would meet, and a file's using-directive could then
# quietly pick another file's constant.
function(wr_unity target)
  if(WR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# The project libraries `lib` needs, itself included, dependencies after dependents.
function(wr_closure out)
  set(result "")
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT lib IN_LIST result)
      list(APPEND result ${lib})
      get_property(deps TARGET ${lib} PROPERTY WR_DEPS)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links project libraries whole, in one group with everything they need, so that the
# static registration of every component type survives linking even when nothing refers to
# it by symbol. Other libraries are linked as usual.
function(wr_link target)
  set(project_libs "")
  foreach(lib ${ARGN})
    if(lib MATCHES "^wr_")
      list(APPEND project_libs ${lib})
    else()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
  if(project_libs)
    # Folders are added in name order, so a library may not exist yet: resolve the closure
    # once the whole project has been read.
    list(JOIN project_libs " " libs)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL wr_link_now ${target} ${libs})")
  endif()
endfunction()

function(wr_link_now target)
  # `wr_all` stands for every library of the project: programs and tests that load the
  # bundled scenes need every component type those scenes may name.
  set(libs ${ARGN})
  if("wr_all" IN_LIST libs)
    list(REMOVE_ITEM libs wr_all)
    get_property(everything GLOBAL PROPERTY WR_ALL_LIBRARIES)
    list(APPEND libs ${everything})
  endif()
  wr_closure(all ${libs})
  list(JOIN all "," joined)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${joined}>")
endfunction()

# wr_test(NAME SOURCES ... DEPS ...)
# One GoogleTest program per test folder; ctest runs each program as one test.
function(wr_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${WR_SOURCE_ROOT}")
  wr_link(${name} ${ARG_DEPS} wr_core)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock wr_test_main)
  wr_target_defaults(${name})
  target_precompile_headers(${name} REUSE_FROM wr_test_main)
  # GCC 12 reads the standard library's string code from the precompiled headers as if it
  # were the test's own, and warns of out-of-bounds copies in string concatenation that cannot
  # happen; the sanitizer build still catches real ones when the tests run.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-restrict)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "WR_ASSETS_DIR=${WR_ASSETS_DIR}")
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(wr_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
       "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
