# Flags shared by the project's own targets.

set(VELMORA_SANITIZER_FLAGS "")
if(VELMORA_SANITIZE)
  set(VELMORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # What the leak checker may ignore is decided by the sanitized programs, not shipped in a library.
  add_library(velmora_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/LeakSuppressions.cpp)
elseif(VELMORA_TSAN)
  set(VELMORA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  # The race detector's view of the libraries we do not build (they are not instrumented).
  add_library(velmora_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/ThreadSuppressions.cpp)
endif()

# Our own code builds warning-free with -Wall -Wextra. Sanitized executables carry the sanitizer's
# suppressions (the leak checker's, or the race detector's).
function(velmora_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${VELMORA_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${VELMORA_SANITIZER_FLAGS})
  get_target_property(type ${target} TYPE)
  if((VELMORA_SANITIZE OR VELMORA_TSAN) AND type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:velmora_sanitizer_options>)
    if(VELMORA_SANITIZE)
      # The leak checker's dlclose must be the one the libraries call (LeakSuppressions.cpp).
      target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
  endif()
endfunction()

# A target that is loaded into a program we do not build (the broker plug-in) must not carry the
# sanitizer runtime: only the warnings apply.
function(velmora_foreign_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Each library exports only its own include root: a folder of the build tree holding a link named
# like the library's source folder, so that its users resolve "platform/Queue.h" and nothing of any
# other folder. An include of a folder the target does not link fails to compile.
set(VELMORA_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

function(velmora_include_root target scope name folder)
  set(root ${VELMORA_INCLUDE_ROOTS}/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# An include root of single files: the public headers of a library whose other headers stay its own.
function(velmora_header_root target scope name folder)
  set(root ${VELMORA_INCLUDE_ROOTS}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(header ${ARGN})
    get_filename_component(parent ${root}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Labels go on after discovery: a list of them does not survive discovery's own properties, which
  # would keep only the first.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
