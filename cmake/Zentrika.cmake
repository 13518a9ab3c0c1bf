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

# The batch files name their sources relative to the source folder (found
# through its include path), unlike CMake's own unity files, which name them
# by absolute path: so a batch's compiler-cache key is the same in every clone.
function(zk_write_batch target sources)
  list(GET sources 0 first)
  get_filename_component(name ${first} NAME_WE)
  set(content "")
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    string(APPEND content "#include \"${relative}\"\n")
  endforeach()
  set(batch ${CMAKE_BINARY_DIR}/batches/${target}/${name}_batch.cpp)
  # Written only when it changes, so a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${batch} CONTENT "${content}")
  # The compiler takes every file the batch includes for a header, and warns of
  # a file's own classes that use its anonymous namespace as if other files saw them.
  set_source_files_properties(${batch} PROPERTIES COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  # Taken out of this target's sources only: another target may compile the
  # same file alone (a source property would reach every target of the folder).
  get_target_property(all ${target} SOURCES)
  list(REMOVE_ITEM all ${sources})
  set_property(TARGET ${target} PROPERTY SOURCES ${all} ${batch})
endfunction()

# zk_batch_sources(target sources...): run at the end of the calling folder's
# CMakeLists.txt, when every source property is set: a source with compile
# definitions or options of its own is compiled alone, as is one on the list.
function(zk_batch_sources target)
  if(NOT ZK_UNITY)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZK_BATCH_${target} ${ARGN})
  get_property(deferred GLOBAL PROPERTY ZK_BATCH_DEFERRED_${target})
  if(NOT deferred)
    set_property(GLOBAL PROPERTY ZK_BATCH_DEFERRED_${target} ON)
    # The deferred call reads its arguments when it runs: pass the name as text.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL zk_write_batches ${target})")
  endif()
endfunction()

function(zk_write_batches target)
  get_property(sources GLOBAL PROPERTY ZK_BATCH_${target})
  set(batch "")
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(NOT source MATCHES "\\.cpp$" OR relative IN_LIST ZK_COMPILED_ALONE)
      continue()
    endif()
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    if(definitions OR options)
      continue()
    endif()
    list(APPEND batch ${source})
    list(LENGTH batch count)
    if(count EQUAL 16)
      zk_write_batch(${target} "${batch}")
      set(batch "")
    endif()
  endforeach()
  if(batch)
    zk_write_batch(${target} "${batch}")
  endif()
endfunction()

# One precompiled header for every library and tool and one for every test
# target: compiling the Qt (and GoogleTest) headers takes half a minute and
# was done once per target. GCC takes a precompiled header whose macros the
# user does not redefine; the targets here differ only in Qt module macros,
# which the headers do not test. Clang refuses such a header, so with Clang
# each target keeps its own.
set(ZK_PCH_ANCHOR ${CMAKE_BINARY_DIR}/pch/anchor.cpp)
file(CONFIGURE OUTPUT ${ZK_PCH_ANCHOR} CONTENT "// Compiles the shared precompiled header.\n")
function(zk_pch_owner owner header)
  add_library(${owner} OBJECT ${ZK_PCH_ANCHOR})
  target_include_directories(${owner} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${owner} PRIVATE ${ARGN})
  target_precompile_headers(${owner} PRIVATE ${header})
endfunction()

# zk_precompiled(target QT|TEST): the target's precompiled header.
function(zk_precompiled target kind)
  if(kind STREQUAL "TEST")
    set(owner zk_pch_tests)
    set(header [["tests/common/test_pch.h"]])
    set(deps Qt6::Widgets Qt6::Test GTest::gtest)
  else()
    set(owner zk_pch_qt)
    set(header [["cmake/qt_pch.h"]])
    set(deps Qt6::Widgets)
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} PRIVATE ${header})
    return()
  endif()
  if(NOT TARGET ${owner})
    zk_pch_owner(${owner} ${header} ${deps} Qt6::Core Qt6::Gui Qt6::Network Qt6::SerialPort Qt6::PrintSupport Qt6::Svg)
    if(kind STREQUAL "TEST")
      zk_test_code(${owner})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# Test code is compiled at -O1: about a fifth less compile time per source,
# while the libraries under test keep the program's optimisation.
function(zk_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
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
# library of the folder's sub-folders as well (drivers/vendors/<maker>/), so a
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
  zk_precompiled(${target} QT)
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
  zk_test_code(${target})
  zk_precompiled(${target} TEST)
  zk_batch_sources(${target} ${sources})
  # CTest names a parameterised test as GoogleTest does (by its row's name),
  # without the printed parameter, whose bytes change with every build.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 300 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A library the program loads and unloads while it runs, built without the
# fuzz build's coverage: the fuzzer reads every loaded library's counters
# after each input, also those of one unloaded by then.
function(zk_unloadable target)
  if(ZK_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# A vendor library's fake for the tests: lib<name>.so in a folder of its own
# (fakes/<name>/ of the calling folder's build), which a test makes the
# program folder. Its source defines the binding's export list through
# tests/fakes/FakeVendorLibrary.h and is linked with every symbol defined, so
# a fake that lacks an export does not build. Clang puts the sanitizers'
# runtimes into the program only, so its checked builds link without that.
#   zk_fake_vendor_library(<name> <sources>... [LIBRARY <file name>] [HIDING <export>...])
# LIBRARY names the file when several fakes stand for one library (lib<file
# name>.so in fakes/<name>/); HIDING leaves exports out of the library's
# symbols, for a library that lacks them.
function(zk_fake_vendor_library name)
  cmake_parse_arguments(PARSE_ARGV 1 FAKE "" "LIBRARY" "HIDING")
  if(NOT FAKE_LIBRARY)
    set(FAKE_LIBRARY ${name})
  endif()
  add_library(fake_${name} SHARED ${FAKE_UNPARSED_ARGUMENTS})
  zk_unloadable(fake_${name})
  # Every test executable may load any fake: they are built before the tests.
  if(NOT TARGET zk_fake_libraries)
    add_custom_target(zk_fake_libraries)
  endif()
  add_dependencies(zk_fake_libraries fake_${name})
  set_target_properties(fake_${name} PROPERTIES OUTPUT_NAME ${FAKE_LIBRARY}
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fakes/${name})
  target_include_directories(fake_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  # Its own call log, not another fake's of the same name.
  target_link_options(fake_${name} PRIVATE -Wl,-Bsymbolic)
  if(FAKE_HIDING)
    list(JOIN FAKE_HIDING "; " hidden)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/fakes/${name}.map)
    file(WRITE ${script} "{ local: ${hidden}; };\n")
    target_link_options(fake_${name} PRIVATE -Wl,--version-script=${script})
    set_property(TARGET fake_${name} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZK_SANITIZE OR ZK_FUZZ OR ZK_TSAN)))
    target_link_options(fake_${name} PRIVATE -Wl,-z,defs)
  endif()
endfunction()

# A maker's ActiveX control as a fake plug-in for the tests: its source is a
# dispatch-id table over tests/fakes/FakeActiveXControl.h, built with the
# call log and replies like a fake vendor library into fakes/<name>/, under
# the plug-in name of its first class id (libActiveX_<class id>.so); each
# further class id is a link to it there.
#   zk_fake_activex_control(<name> CLASS_IDS <class id>... SOURCES <sources>...)
# Class ids are written as in the program ("{...}" or without the braces).
function(zk_fake_activex_control name)
  cmake_parse_arguments(PARSE_ARGV 1 FAKE "" "" "CLASS_IDS;SOURCES")
  set(plugins)
  foreach(id ${FAKE_CLASS_IDS})
    string(REGEX REPLACE "[{}]" "" id "${id}")
    string(TOUPPER "${id}" id)
    list(APPEND plugins ActiveX_${id})
  endforeach()
  list(POP_FRONT plugins first)
  zk_fake_vendor_library(${name} ${FAKE_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fakes/activex/FakeControlState.cpp
                         LIBRARY ${first})
  foreach(plugin ${plugins})
    add_custom_command(TARGET fake_${name} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:fake_${name}>
                               ${CMAKE_CURRENT_BINARY_DIR}/fakes/${name}/lib${plugin}.so)
  endforeach()
endfunction()
