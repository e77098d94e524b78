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

# selvane_tests(<prefix> DIR <dir> LIBS <lib>... [TSAN <file>...])
# One test program per <dir>/*_test.cpp; CTest names are "<prefix>.<Suite>.<Test>". The files named under TSAN
# are the concurrency tests: the ThreadSanitizer build (SELVANECX_TSAN_ONLY) builds only those.
function(selvane_tests prefix)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;TSAN" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
  endif()
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/support/*.cpp)
  foreach(file ${files})
    get_filename_component(stem ${file} NAME_WE)
    get_filename_component(fname ${file} NAME)
    set(is_tsan FALSE)
    if(fname IN_LIST ARG_TSAN)
      set(is_tsan TRUE)
    endif()
    if(SELVANECX_TSAN_ONLY AND NOT is_tsan)
      continue()
    endif()
    set(target ${prefix}_${stem})
    add_executable(${target} ${file})
    selvane_test_flags(${target})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # The folder's shared test code is compiled once, for all of its test programs.
    if(support)
      string(MAKE_C_IDENTIFIER "${prefix}_${ARG_DIR}_support" support_target)
      if(NOT TARGET ${support_target})
        add_library(${support_target} OBJECT ${support})
        target_include_directories(${support_target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
        target_link_libraries(${support_target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
        selvane_test_flags(${support_target})
      endif()
      target_link_libraries(${target} PRIVATE ${support_target})
    endif()
    # Test discovery splits list values of PROPERTIES, so each property gets a single value. Concurrency
    # tests are the only ones built with SELVANECX_TSAN_ONLY; the label just lets ctest pick them anywhere.
    set(label "${prefix}")
    if(is_tsan)
      set(label "tsan")
    endif()
    gtest_discover_tests(${target}
      TEST_PREFIX "${prefix}."
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS "${label}" ENVIRONMENT "SELVANECX_VIDEO=headless"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# The test programs' own code is compiled lighter than the libraries it tests, which keep their full
# optimisation and debug information: in the optimised build it needs neither, and line tables still give a
# failure's backtrace its lines. A test file compiles in about two thirds of the time.
function(selvane_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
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
