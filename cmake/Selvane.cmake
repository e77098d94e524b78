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
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    # A folder whose code has not been written yet still links as a dependency.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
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
    add_executable(${target} ${file} ${support})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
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
      list(FILTER options EXCLUDE REGEX "sanitize")
      set_target_properties(${target} PROPERTIES ${property} "${options}")
    endif()
  endforeach()
endfunction()
