# Shared build rules: warnings, the CP932 execution character set, sanitizers,
# and helpers that make a library of every .cpp file in a folder.

set(ORVELLA_WARNINGS -Wall -Wextra -Wshadow=local -Wno-unused-parameter)
# GCC 12 at -O3 reports "literal" + std::string as an overlapping memcpy
# (-Wrestrict), a false warning fixed in GCC 13.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORVELLA_WARNINGS -Wno-restrict)
endif()
if(ORVELLA_WERROR AND NOT ORVELLA_FUZZ)
  list(APPEND ORVELLA_WARNINGS -Werror)
endif()

# All text inside the program is CP932: plain literals become CP932 bytes.
set(ORVELLA_CHARSET -finput-charset=UTF-8 -fexec-charset=CP932)

# The fuzzing tree (tools/fuzz.sh): clang with libFuzzer, the sanitizers, and
# only the harnesses of tests/fuzz. Clang has no CP932 execution character set
# and no -Wshadow=local; the readers compare no non-ASCII literal with their
# input, so only message texts differ there. Its warnings are not fatal.
option(ORVELLA_FUZZ "Build the fuzzing harnesses with clang's libFuzzer" OFF)
if(ORVELLA_FUZZ)
  set(ORVELLA_WARNINGS -Wall -Wextra -Wno-unused-parameter)
  set(ORVELLA_CHARSET -finput-charset=UTF-8)
  set(ORVELLA_SANITIZE fuzzer-no-link,address,undefined)
endif()

if(ORVELLA_SANITIZE)
  add_compile_options(-fsanitize=${ORVELLA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ORVELLA_SANITIZE})
endif()

function(orvella_target_options target)
  target_compile_options(${target} PRIVATE ${ORVELLA_WARNINGS} ${ORVELLA_CHARSET})
endfunction()

# orvella_library(NAME [DIR dir] [DEPS libs...] [PRIVATE_DEPS libs...])
# Every .cpp directly in DIR (default: the current folder) is a source.
function(orvella_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    orvella_target_options(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# orvella_test(NAME [LABELS l...] [DEPS libs...])
# One GoogleTest executable from every .cpp in the current folder.
function(orvella_test name)
  cmake_parse_arguments(ARG "" "" "LABELS;DEPS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  orvella_target_options(${name})
  set(labels unit ${ARG_LABELS})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60)
  # Labels and environment are lists, which gtest_discover_tests' PROPERTIES
  # flattens (every label after the first would be read as a property name).
  # A file that ctest includes after the discovered tests sets them instead.
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  set(props "LABELS [==[${labels}]==]")
  if(ARG_ENV)
    string(APPEND props " ENVIRONMENT [==[${ARG_ENV}]==]")
  endif()
  # Tests on the one virtual display take turns: keys sent through XTEST go to
  # whichever window has the focus.
  if("display" IN_LIST ARG_LABELS)
    string(APPEND props " RESOURCE_LOCK x-display")
  endif()
  file(WRITE ${props_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ${props})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

# orvella_bench(NAME [DEPS libs...]) from every .cpp in the current folder.
function(orvella_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/bench)
  orvella_target_options(${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(orvella_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()
