# Build helpers shared by every subsystem folder.

# kv_add_library(<target> [DEPS <libs...>] [SUBDIRS <folders...>])
# One static library from every .cpp of the calling folder and of the named sub-folders (a folder split by
# family of classes), main.cpp excluded: program entries are their own targets. Sources are globbed so that a
# new class is one file pair and nothing else.
function(kv_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES_EXCLUDE;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(ex IN LISTS ARG_SOURCES_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    # A folder whose subsystem is not built yet still provides its target, so dependants link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
      target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KV_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# kv_add_test_suite(<name> DIR <tests sub-folder> DEPS <libs...> [PROPERTIES <ctest properties...>])
# One test program per folder of tests/ (its sub-folders included), mirroring the source folders; ctest
# discovers its cases. PROPERTIES are added to every case's (after TIMEOUT 300, which they may replace).
# In the sanitizer build only the programs of KV_SANITIZE_SUITES are made, with SANITIZE_FILTER as their gtest
# filter when one is given.
function(kv_add_test_suite name)
  cmake_parse_arguments(ARG "" "DIR;SANITIZE_FILTER" "DEPS;LABELS;PROPERTIES" ${ARGN})
  if(KV_SANITIZE AND NOT name IN_LIST KV_SANITIZE_SUITES)
    return()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_OUTPUT_DIR})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kv_testsupport GTest::gtest GTest::gmock)
  set(properties TIMEOUT 300)
  if(KV_SANITIZE)
    # Instrumented code runs a few times slower: the heaviest GPU cases take over two minutes alone.
    set(properties TIMEOUT 900)
  endif()
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  list(APPEND properties ${ARG_PROPERTIES})
  set(filter)
  if(KV_SANITIZE AND ARG_SANITIZE_FILTER)
    set(filter TEST_FILTER ${ARG_SANITIZE_FILTER})
  endif()
  gtest_discover_tests(${name}
    ${filter}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/KvShaders.cmake)
