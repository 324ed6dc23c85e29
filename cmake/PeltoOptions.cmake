# Warnings, sanitizers and the helper that declares a library per src/ folder.

add_library(pelto_warnings INTERFACE)
target_compile_options(pelto_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(PELTO_WERROR)
  target_compile_options(pelto_warnings INTERFACE -Werror)
endif()

if(PELTO_SANITIZE AND PELTO_TSAN)
  message(FATAL_ERROR "PELTO_SANITIZE and PELTO_TSAN exclude each other: use two build trees")
endif()
if(PELTO_SANITIZE)
  # Without the dynamic-type check: g++ 12's runtime asks a pipe whether an
  # object's memory can be read, so once the tests have used up every file
  # descriptor on purpose, each virtual call whose type is not in its small
  # cache is reported as a call on an invalid object.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PELTO_TSAN)
  # g++ warns at every std::atomic_thread_fence inside Asio and the standard
  # library that ThreadSanitizer does not model fences; an unmodelled fence
  # can only add a report, never hide one.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer
    $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  add_link_options(-fsanitize=thread)
endif()

# pelto_library(NAME SOURCES... [DEPS ...] [SYSTEM_DEPS ...])
# Declares the library pelto_NAME for src/NAME with namespace pelto::NAME,
# headers included as "NAME/header.h".
function(pelto_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(pelto_${name} STATIC ${ARG_SOURCES})
  target_include_directories(pelto_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(pelto_${name} PRIVATE pelto_warnings)
  foreach(dep ${ARG_DEPS})
    target_link_libraries(pelto_${name} PUBLIC pelto_${dep})
  endforeach()
  if(ARG_SYSTEM_DEPS)
    target_link_libraries(pelto_${name} PUBLIC ${ARG_SYSTEM_DEPS})
  endif()
endfunction()

# pelto_opened_on_first_use(TARGET PREFIX...)
# The libraries found by pkg_check_modules(PREFIX ...) are not linked: they are
# opened when first needed (os/shared_library.h). Only their headers are used,
# and each is opened by its SONAME, given to TARGET as PELTO_<PREFIX>_SONAME and
# read from the library that pkg-config names, so that it is the library the
# headers belong to.
function(pelto_opened_on_first_use target)
  foreach(prefix ${ARGN})
    list(GET ${prefix}_LINK_LIBRARIES 0 library)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library}
      OUTPUT_VARIABLE dump RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT dump MATCHES "SONAME +([^ \n]+)")
      message(FATAL_ERROR "${target}: no SONAME found in ${library}")
    endif()
    target_compile_definitions(${target} PUBLIC PELTO_${prefix}_SONAME="${CMAKE_MATCH_1}")
    target_include_directories(${target} SYSTEM PUBLIC
      $<TARGET_PROPERTY:PkgConfig::${prefix},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

# pelto_test(NAME SOURCES... DEPS ... [LABELS ...])
# One GoogleTest executable; its cases are registered with CTest one by one.
function(pelto_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE pelto_warnings GTest::gtest GTest::gmock GTest::gtest_main)
  foreach(dep ${ARG_DEPS})
    target_link_libraries(${name} PRIVATE pelto_${dep})
  endforeach()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    PELTO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PELTO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# Standalone Asio with C++20 coroutines (Asio only recognises them on g++ by
# itself), without its deprecated interfaces. Optimised g++ 12 reports false
# null dereferences and mismatched deletes inside Asio's own headers.
find_package(Threads REQUIRED)
add_library(pelto_asio INTERFACE)
target_compile_definitions(pelto_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_HAS_CO_AWAIT=1)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(pelto_asio INTERFACE -Wno-null-dereference -Wno-mismatched-new-delete)
endif()
target_link_libraries(pelto_asio INTERFACE Threads::Threads)

# Link with lld where it is installed: it relinks the application in a tenth of
# the default linker's time. Debug sections are compressed, which keeps the
# executables a fraction of their size with the same debug information.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" PELTO_HAVE_LLD)
if(PELTO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag("-gz=zlib" PELTO_HAVE_COMPRESSED_DEBUG)
if(PELTO_HAVE_COMPRESSED_DEBUG)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-gz=zlib>)
  add_link_options(-gz=zlib)
endif()

# Split debug information: the bulk of each object's debug information goes
# to a .dwo file beside it, which no link reads or copies, so a relink costs
# a second where it cost several. gdb finds the .dwo files in the build tree
# (the executables name them). No --gdb-index: with this project's template
# names it would be most of the executable's size. The sanitizer and fuzzing
# builds keep whole debug information for their symbolizers.
option(PELTO_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ON)
if(PELTO_SPLIT_DWARF AND NOT PELTO_SANITIZE AND NOT PELTO_TSAN AND NOT PELTO_FUZZ)
  check_cxx_compiler_flag("-gsplit-dwarf" PELTO_HAVE_SPLIT_DWARF)
  if(PELTO_HAVE_SPLIT_DWARF)
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-gsplit-dwarf>)
  endif()
endif()

# Thin static libraries: an archive lists its objects instead of copying
# them, so rebuilding one after a change to one of its files costs nothing.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> --thin qc <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> --thin q <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
