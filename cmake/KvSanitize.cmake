# The sanitizer builds: a build folder of their own (scripts/run-sanitizer-tests.sh). KV_SANITIZE=ON: the test
# programs run under AddressSanitizer with its leak check and UndefinedBehaviorSanitizer, and any report ends the
# program with a failure: undefined behaviour is not recovered from, and a leak makes the exit status non-zero.
# KV_SANITIZE=thread: they run under ThreadSanitizer (which cannot share a program with AddressSanitizer), which
# reports data races and lock-order inversions and then fails the program's exit status.
#
# Only the test programs named by KV_SANITIZE_SUITES are made and registered with ctest (CI runs the system
# program's; the script runs every program but the editor windows' by default); tests/CMakeLists.txt gives the
# media program a filter that leaves out the cases that need the GPU in the address run. The build type
# "Sanitize" optimises lightly and keeps line tables for the reports, so the build stays within the CI time.
set(KV_SANITIZE OFF CACHE STRING
    "Build for a sanitizer run: ON (AddressSanitizer, leak check, UndefinedBehaviorSanitizer), thread or OFF")
set_property(CACHE KV_SANITIZE PROPERTY STRINGS OFF ON thread)
set(KV_SANITIZE_THREAD OFF)
if(KV_SANITIZE STREQUAL "thread")
  set(KV_SANITIZE_THREAD ON)
endif()

if(KV_SANITIZE)
  set(KV_SANITIZE_SUITES kv_system_tests kv_edit_tests kv_effect_tests kv_media_tests kv_render_tests
    kv_effects_tests kv_plugin_tests kv_window_tests kv_platform_tests CACHE STRING
    "The test programs of the sanitizer build")

  set(CMAKE_C_FLAGS_SANITIZE "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g1 -DNDEBUG")
  set(CMAKE_EXE_LINKER_FLAGS_SANITIZE "")
  set(CMAKE_SHARED_LINKER_FLAGS_SANITIZE "")
  if(KV_SANITIZE_THREAD)
    set(KV_SANITIZE_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/sanitizer/thread.supp)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    add_compile_definitions(KV_SANITIZE_THREAD=1)
  else()
    set(KV_SANITIZE_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/sanitizer/leak.supp)
    # A float converted to an integer it does not fit (a NaN or infinite value from a script) is undefined too,
    # though -fsanitize=undefined leaves that check out.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  endif()
  # The instrumentation makes GCC's flow analysis report uninitialised reads that are not there (std::regex).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_compile_definitions(KV_SANITIZE=1)
endif()

# kv_unsanitized(<target>): a target the sanitizers cannot serve (the 32-bit builds: there is no 32-bit
# sanitizer run time), built and linked as usual; PUBLIC, so programs linking it follow.
function(kv_unsanitized target)
  if(KV_SANITIZE)
    target_compile_options(${target} PUBLIC -fno-sanitize=all)
    target_link_options(${target} PUBLIC -fno-sanitize=all)
  endif()
endfunction()

# kv_sanitize_without_vptr(<target>): code that calls into a library built without run-time type information
# (glslang): the dynamic-type check would need that library's type information to link.
function(kv_sanitize_without_vptr target)
  if(KV_SANITIZE AND NOT KV_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()
