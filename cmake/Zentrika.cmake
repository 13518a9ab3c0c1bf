# One static library per source folder; sources are picked up by glob so that
# adding a file needs no edit here.
set(ZK_ALL_LIBRARIES "")
set(ZK_SUBFOLDER_LIBRARIES "")

# Libraries and tests compile their sources in batches (unity builds): each
# source alone pays about two seconds for loading the precompiled Qt headers,
# most of a small file's compile. A source whose file-local names clash with
# another's of its folder is compiled alone (cmake/CompiledAlone.cmake).
option(ZK_UNITY "Compile the sources of a library or test folder in batches" ON)
include(${CMAKE_SOURCE_DIR}/cmake/CompiledAlone.cmake)

function(zk_batch_sources target)
  if(NOT ZK_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  foreach(source ${ARGN})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(relative IN_LIST ZK_COMPILED_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(zk_target_name folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} "zk_${name}" PARENT_SCOPE)
endfunction()

# The sources of a library folder (or its tests' folder): the folder's own,
# with its sub-folders' for a library declared with SUBFOLDERS.
function(zk_sources folder target out)
  set(glob GLOB)
  if(target IN_LIST ZK_SUBFOLDER_LIBRARIES)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# zk_library(folder [SUBFOLDERS] dependencies...): SUBFOLDERS makes one
# library of the folder's sub-folders as well (drivers/daq/<library>/), so a
# new sub-folder needs no line of its own; the layer check sees them as one.
function(zk_library folder)
  zk_target_name(${folder} target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SUBFOLDERS" "" "")
  if(arg_SUBFOLDERS)
    list(APPEND ZK_SUBFOLDER_LIBRARIES ${target})
    set(ZK_SUBFOLDER_LIBRARIES "${ZK_SUBFOLDER_LIBRARIES}" PARENT_SCOPE)
  endif()
  set(deps ${arg_UNPARSED_ARGUMENTS})
  zk_sources(${CMAKE_SOURCE_DIR}/${folder} ${target} sources)
  list(FILTER sources EXCLUDE REGEX "/program/")
  foreach(dep ${deps})
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${folder}: dependency ${dep} is not a target (misspelt, or declared above its layer?)")
    endif()
  endforeach()
  # A layer without sources yet is an interface library that passes its
  # dependencies on, so the layers above it can name it already.
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${deps})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  # moc's own list of inputs holds only the files it saw: a file the glob
  # finds later must run it again, or a new class with signals links without
  # its meta-object code in an existing build folder.
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${deps})
  if(NOT folder STREQUAL "platform")
    target_link_libraries(${target} PUBLIC zk_platform)
  endif()
  # Named relative to the source folder, so the generated header, and with it
  # the compiler cache's precompiled header, is the same in every clone.
  target_precompile_headers(${target} PRIVATE [["cmake/qt_pch.h"]])
  zk_batch_sources(${target} ${sources})
  list(APPEND ZK_ALL_LIBRARIES ${target})
  set(ZK_ALL_LIBRARIES "${ZK_ALL_LIBRARIES}" PARENT_SCOPE)
endfunction()

# A test executable for tests/<folder>, discovered by CTest. The library under
# test, the shared test support and every library below it are linked.
function(zk_test folder)
  zk_target_name(${folder} lib)
  zk_sources(${CMAKE_SOURCE_DIR}/tests/${folder} ${lib} sources)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "zk_" "test_" target "${lib}")
  add_executable(${target} ${sources} ${CMAKE_SOURCE_DIR}/tests/common/test_main.cpp
                           ${CMAKE_SOURCE_DIR}/tests/common/SanitizerOptions.cpp)
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${sources})
  target_link_libraries(${target} PRIVATE ${lib} GTest::gtest GTest::gmock Qt6::Test)
  if(TARGET zk_testsupport)
    target_link_libraries(${target} PRIVATE zk_testsupport)
  endif()
  if(TARGET zk_fakes)
    target_link_libraries(${target} PRIVATE zk_fakes)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  # Test code is compiled at -O1: about a fifth less compile time per source,
  # while the libraries under test keep the program's optimisation.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  target_precompile_headers(${target} PRIVATE [["tests/common/test_pch.h"]])
  zk_batch_sources(${target} ${sources})
  # CTest names a parameterised test as GoogleTest does (by its row's name),
  # without the printed parameter, whose bytes change with every build.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A vendor library's fake for the tests: lib<name>.so in a folder of its own
# (fakes/<name>/ of the calling folder's build), which a test makes the
# program folder. Its source defines the binding's export list through
# tests/fakes/FakeVendorLibrary.h and is linked with every symbol defined, so
# a fake that lacks an export does not build. Clang puts the sanitizers'
# runtimes into the program only, so its checked builds link without that.
function(zk_fake_vendor_library name)
  add_library(fake_${name} SHARED ${ARGN})
  set_target_properties(fake_${name} PROPERTIES OUTPUT_NAME ${name}
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakes/${name})
  target_include_directories(fake_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZK_SANITIZE OR ZK_FUZZ OR ZK_TSAN)))
    target_link_options(fake_${name} PRIVATE -Wl,-z,defs)
  endif()
endfunction()
