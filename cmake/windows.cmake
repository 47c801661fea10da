# The Windows build, included by CMakeLists.txt when the toolchain is
# mingw-w64's (cmake/mingw-w64.cmake; make windows and make windows-test).
#
# What builds for Windows: everything outside src/platform, the
# console room with the Win32 console backend, the file services with the
# path layer, attributes, the slot lock, the temp folder, the folder watch,
# the folder walk and the tree-copy engine (src/platform/files/*_win32.cpp),
# the interpreter with its texts, progress display, its built-ins and
# external programs; zavro.exe, zavro-cmd.exe and the test programs.

file(GLOB_RECURSE ZAVRO_CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER ZAVRO_CORE_SOURCES EXCLUDE REGEX "/src/(app/main|tools/[^/]*|platform/console/backend_[^/]*)\\.cpp$")
list(FILTER ZAVRO_CORE_SOURCES EXCLUDE REGEX "_posix\\.cpp$")
# A library, not objects: a program takes only the objects it calls, so a
# test program of the console links no interpreter.
add_library(zavro_core STATIC ${ZAVRO_CORE_SOURCES})
target_include_directories(zavro_core PUBLIC src)
# start opens an entry through the shell's associations (ShellExecuteExW).
target_link_libraries(zavro_core PUBLIC shell32 ole32)

add_library(zavro_console_win32 STATIC src/platform/console/backend_console_win32.cpp)
target_include_directories(zavro_console_win32 PUBLIC src)
add_library(zavro_virtual STATIC src/platform/console/backend_virtual.cpp)
target_include_directories(zavro_virtual PUBLIC src)

# The core calls its backend and the backend the core: each library is
# named twice, so that the linker finds what either needs of the other.
function(zavro_console_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zavro_console_win32 zavro_core zavro_console_win32 zavro_core Threads::Threads)
endfunction()

function(zavro_virtual_program name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE tests)
  target_link_libraries(${name} PRIVATE zavro_virtual zavro_core zavro_virtual zavro_core Threads::Threads)
endfunction()

find_package(Threads REQUIRED)

zavro_console_program(console-demo tests/tools/console-demo.cpp)

# The two programs of the Linux build, on the Win32 console.
zavro_console_program(zavro src/app/main.cpp)
zavro_console_program(zavro-cmd src/tools/zavro-cmd.cpp)
set_source_files_properties(src/app/main.cpp src/tools/zavro-cmd.cpp PROPERTIES
                            COMPILE_DEFINITIONS ZAVRO_VERSION="${PROJECT_VERSION}")

# The benchmark make windows-bench runs under Wine beside the Linux build's.
zavro_virtual_program(bench-frame bench/frame.cpp)
target_compile_options(bench-frame PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/windows/posix_environment.h)

# GoogleTest for Windows is built here, once, from Debian's own source.
set(ZAVRO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built for the Windows test programs")
if(ZAVRO_TESTS STREQUAL "OFF")
  return()
endif()
if(NOT EXISTS ${ZAVRO_GTEST_SOURCE}/CMakeLists.txt)
  if(ZAVRO_TESTS STREQUAL "AUTO")
    message(STATUS "GoogleTest's source is not in ${ZAVRO_GTEST_SOURCE}: the Windows test programs are not built")
    return()
  endif()
  message(FATAL_ERROR "The Windows test programs need GoogleTest's source in ${ZAVRO_GTEST_SOURCE}: "
                      "install the Debian package googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ZAVRO_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)

enable_testing()
include(GoogleTest)
# The test programs of what builds for Windows, each from the test files
# that need nothing else.
set(ZAVRO_WINDOWS_TESTS
    "console:tests/console/console_test.cpp tests/console/editfield_test.cpp tests/console/input_test.cpp"
    "platform:tests/platform/codepage_test.cpp tests/platform/keydecode_test.cpp tests/platform/keyevent_test.cpp"
    "files:tests/files/files_test.cpp tests/support/wine.cpp"
    "builtins:tests/windows/builtins_win32_test.cpp tests/windows/copymove_win32_test.cpp tests/support/wine.cpp"
    "programs:tests/windows/programs_win32_test.cpp tests/support/wine.cpp")
foreach(entry ${ZAVRO_WINDOWS_TESTS})
  string(REGEX REPLACE ":.*" "" area "${entry}")
  string(REGEX REPLACE "^[^:]*:" "" files "${entry}")
  separate_arguments(files)
  zavro_virtual_program(test_${area} ${files})
  target_link_libraries(test_${area} PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${area} PRIVATE ZAVRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_compile_options(test_${area} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/windows/posix_environment.h)
  gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
endforeach()

# The program the programs' tests start: it prints what it was given.
add_executable(print-arguments tests/windows/print-arguments.cpp)
target_link_options(print-arguments PRIVATE -municode)
add_dependencies(test_programs print-arguments)

# The suites that drive the whole program headless (the virtual console, key
# scripts, the real interpreter, a sandbox mapped as drives), built from
# their folders as on Linux with the sandbox's Win32 half; a test that needs
# what only Linux has says so and skips.
file(GLOB ZAVRO_TEST_SUPPORT CONFIGURE_DEPENDS tests/support/*.cpp)
list(FILTER ZAVRO_TEST_SUPPORT EXCLUDE REGEX "_posix\\.cpp$")
add_library(zavro_test_support OBJECT ${ZAVRO_TEST_SUPPORT})
target_include_directories(zavro_test_support PUBLIC src tests)
target_link_libraries(zavro_test_support PUBLIC GTest::gtest)
target_compile_options(zavro_test_support PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/windows/posix_environment.h)
foreach(area panel viewer interp fileops reliability)
  file(GLOB area_sources CONFIGURE_DEPENDS tests/${area}/*.cpp)
  zavro_virtual_program(test_${area} ${area_sources} $<TARGET_OBJECTS:zavro_test_support>)
  target_link_libraries(test_${area} PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${area} PRIVATE
    ZAVRO_BUILD_DIR="${CMAKE_BINARY_DIR}" ZAVRO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_compile_options(test_${area} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/windows/posix_environment.h)
  gtest_discover_tests(test_${area} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
endforeach()

# The Win32 console backend in a real console: the console demo under Wine
# in a tmux pane (tests/windows/console_wine_test.sh), a test per case.
foreach(case text keys codepage ends refused)
  add_test(NAME WineConsole.${case}
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/console_wine_test.sh ${CMAKE_BINARY_DIR} ${case})
  set_tests_properties(WineConsole.${case} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()

# The backend itself in a console: run by the same script in a tmux pane.
zavro_console_program(test_console_win32 tests/windows/console_win32_test.cpp tests/support/wine.cpp)
target_include_directories(test_console_win32 PRIVATE tests)
target_link_libraries(test_console_win32 PRIVATE GTest::gtest GTest::gtest_main)
add_test(NAME WineConsole.backend
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/console_wine_test.sh ${CMAKE_BINARY_DIR} backend)
set_tests_properties(WineConsole.backend PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)

# zavro.exe itself under Wine in a tmux pane, on a folder that is a drive
# of its own: the panel, help, a copy, a view, a delete and 'x'.
add_test(NAME WineZavro.session COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/zavro_wine_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(WineZavro.session PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
