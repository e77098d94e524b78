# selvane_library(<name> DIRS <dir>... [DEPS <lib>...] [EXCLUDE <file>...])
# One static library from every .cpp file directly inside the given folders. Includes are written from the
# project root ("gp/src/Common/Path.h"), so every library exposes the root.
function(selvane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  # Globbing "." gives names with "/./" in them: compare normalised names.
  set(kept)
  foreach(file ${sources})
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND kept ${file})
  endforeach()
  set(sources ${kept})
  foreach(ex ${ARG_EXCLUDE})
    get_filename_component(ex ${CMAKE_CURRENT_SOURCE_DIR}/${ex} ABSOLUTE)
    list(REMOVE_ITEM sources ${ex})
  endforeach()
  if(NOT sources)
    # A folder whose code has not been written yet still links as a dependency.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
    selvane_defer_host_twin(${name})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  if(SELVANECX_TSAN_ONLY)
    # The ThreadSanitizer build makes only what its concurrency tests link.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  selvane_defer_host_twin(${name})
endfunction()

# Host tools link unsanitized twins of the libraries (selvane_host_libraries).
function(selvane_defer_host_twin name)
  if(SELVANECX_SANITIZE)
    # A deferred call reads its arguments when it runs: the name goes in as text now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL selvane_host_twin ${name})")
  endif()
endfunction()

# selvane_tests(<prefix> DIR <dir> LIBS <lib>... [TSAN <file>...] [OWN <file>...])
# The test files <dir>/*_test.cpp of a folder make one test program (fewer links, and with unity builds the
# test framework's headers are read once for several files); CTest names are "<prefix>.<Suite>.<Test>", and
# CTest still runs every test in a process of its own. The files named under TSAN are the concurrency tests:
# they make a second program of the folder, the only one the ThreadSanitizer build (SELVANECX_TSAN_ONLY)
# builds. A file named under OWN keeps a program of its own, "<prefix>_<file stem>" (for tests that link
# something the others must not). Sets SELVANE_TESTS in the caller to the programs made.
function(selvane_tests prefix)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;TSAN;OWN" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/support/*.cpp)
  string(MAKE_C_IDENTIFIER "${ARG_DIR}" dir_id)
  string(REGEX REPLACE "_?tests$" "" dir_id "${dir_id}")
  set(base ${prefix})
  if(dir_id AND NOT prefix MATCHES "_${dir_id}$")
    set(base ${prefix}_${dir_id})
  endif()
  # The folder's shared test code is compiled once, for all of its test programs.
  set(support_target)
  if(support)
    string(MAKE_C_IDENTIFIER "${prefix}_${ARG_DIR}_support" support_target)
    add_library(${support_target} OBJECT ${support})
    target_include_directories(${support_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
    target_link_libraries(${support_target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    selvane_test_flags(${support_target})
  endif()
  set(plain)
  set(concurrent)
  set(made)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    get_filename_component(fname ${file} NAME)
    if(fname IN_LIST ARG_OWN)
      if(NOT SELVANECX_TSAN_ONLY OR fname IN_LIST ARG_TSAN)
        set(label "${prefix}")
        if(fname IN_LIST ARG_TSAN)
          set(label tsan)
        endif()
        selvane_test_program(${prefix}_${stem} ${prefix} ${label} "${ARG_DIR}" "${ARG_LIBS}" "${support_target}" ${file})
        list(APPEND made ${prefix}_${stem})
      endif()
    elseif(fname IN_LIST ARG_TSAN)
      list(APPEND concurrent ${file})
    else()
      list(APPEND plain ${file})
    endif()
  endforeach()
  if(plain AND NOT SELVANECX_TSAN_ONLY)
    selvane_test_program(${base}_tests ${prefix} ${prefix} "${ARG_DIR}" "${ARG_LIBS}" "${support_target}" ${plain})
    list(APPEND made ${base}_tests)
  endif()
  # Concurrency tests are the only ones built with SELVANECX_TSAN_ONLY; the label lets ctest pick them
  # anywhere.
  if(concurrent)
    selvane_test_program(${base}_tsan_tests ${prefix} tsan "${ARG_DIR}" "${ARG_LIBS}" "${support_target}" ${concurrent})
    list(APPEND made ${base}_tsan_tests)
  endif()
  set(SELVANE_TESTS ${made} PARENT_SCOPE)
endfunction()

# One test program from the given test files, its tests registered with CTest under "<prefix>.".
function(selvane_test_program target prefix label dir libs support_target)
  add_executable(${target} ${ARGN})
  selvane_test_flags(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  if(support_target)
    target_link_libraries(${target} PRIVATE ${support_target})
  endif()
  # Test discovery splits list values of PROPERTIES, so each property gets a single value.
  gtest_discover_tests(${target}
    TEST_PREFIX "${prefix}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${label}" ENVIRONMENT "SELVANECX_VIDEO=headless"
    DISCOVERY_TIMEOUT 60)
endfunction()

# The test programs' own code is compiled lighter than the libraries it tests, which keep their full
# optimisation: in the optimised build it does not need it. A test file compiles in about two thirds of the
# time.
function(selvane_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
endfunction()

# selvane_benchmark(<name> <source>... LIBS <lib>...)
function(selvane_benchmark name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# selvane_host_tool(<target>)
# A program the build itself runs (the resource compiler): it is built in every build type, and never with
# the sanitizers of a sanitizer build, whose resources it makes too.
function(selvane_host_tool target)
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      # The frame-pointer option only serves the sanitizers; without it the twins build as the plain build does.
      list(FILTER options EXCLUDE REGEX "sanitize|omit-frame-pointer")
      set_target_properties(${target} PROPERTIES ${property} "${options}")
    endif()
  endforeach()
endfunction()

# selvane_host_libraries(<lib>...)
# The libraries a host tool links, without sanitizers: in a sanitizer build every library of the program
# has a twin "<lib>_host" built from the same sources without them (made by selvane_library, and built only
# when a host tool needs it); otherwise the library itself serves. Sets SELVANE_HOST_LIBRARIES in the caller
# to the names to link.
function(selvane_host_libraries)
  set(names)
  foreach(lib ${ARGN})
    if(SELVANECX_SANITIZE)
      list(APPEND names ${lib}_host)
    else()
      list(APPEND names ${lib})
    endif()
  endforeach()
  set(SELVANE_HOST_LIBRARIES ${names} PARENT_SCOPE)
endfunction()

# The twin of a library, made at the end of the library's own folder, once everything it links is known
# (imported targets are visible only there).
function(selvane_host_twin lib)
  get_target_property(type ${lib} TYPE)
  get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
  set(twin_deps)
  foreach(dep ${deps})
    set(twin ${dep})
    if(TARGET ${dep})
      get_target_property(imported ${dep} IMPORTED)
      if(NOT imported)
        set(twin ${dep}_host)
      endif()
    endif()
    list(APPEND twin_deps ${twin})
  endforeach()
  if(type STREQUAL "INTERFACE_LIBRARY")
    add_library(${lib}_host INTERFACE)
    target_include_directories(${lib}_host INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib}_host INTERFACE ${twin_deps})
    return()
  endif()
  get_target_property(sources ${lib} SOURCES)
  add_library(${lib}_host STATIC EXCLUDE_FROM_ALL ${sources})
  target_include_directories(${lib}_host PUBLIC ${PROJECT_SOURCE_DIR})
  get_target_property(definitions ${lib} COMPILE_DEFINITIONS)
  if(definitions)
    target_compile_definitions(${lib}_host PRIVATE ${definitions})
  endif()
  target_link_libraries(${lib}_host PUBLIC ${twin_deps})
  selvane_host_tool(${lib}_host)
endfunction()

# selvane_unity_skip(<file>...)
# Sources (relative to the calling folder) that are compiled on their own in a unity build: their file-local
# names clash with those of another file of the same target.
function(selvane_unity_skip)
  foreach(file ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
