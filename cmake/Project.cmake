# Flags shared by the project's own targets.

set(VELMORA_SANITIZER_FLAGS "")
if(VELMORA_SANITIZE)
  set(VELMORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# Our own code builds warning-free with -Wall -Wextra.
function(velmora_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${VELMORA_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${VELMORA_SANITIZER_FLAGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A target that is loaded into a program we do not build (the broker plug-in) must not carry the
# sanitizer runtime: only the warnings apply.
function(velmora_foreign_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Sources of a folder tree; new files are picked up without editing the list.
function(velmora_sources out)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One GoogleTest binary; each test case runs in a process of its own, so singletons start fresh.
# NO_MAIN: the sources bring their own main().
function(velmora_test name)
  cmake_parse_arguments(T "NO_MAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  velmora_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} velmora_testsupport GTest::gtest GTest::gmock)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
