# veltrox_library(NAME [DIR dir] [RECURSE] [EXCLUDE regex...] [LINKS target...])
# One static library per folder (the calling folder unless DIR names one of
# its sub-folders), made of every source in it, so adding a module is adding
# its file pair. RECURSE takes the capability sub-folders too; build-time
# picture generators (gen/) are never part of a library.
function(veltrox_library name)
  cmake_parse_arguments(V "RECURSE" "DIR" "LINKS;EXCLUDE" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(V_DIR)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${V_DIR})
  endif()
  if(V_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  endif()
  list(FILTER sources EXCLUDE REGEX "/gen/")
  foreach(ex ${V_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${V_LINKS})
  else()
    # Not written yet: an empty target keeps the dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${V_LINKS})
  endif()
endfunction()

# veltrox_tests(DIR dir LINKS target...): one test program per test source,
# each test case listed to CTest on its own with a time-out.
# A sanitizer-built test program spends its start on the dynamic loader
# (a hundred GTK-stack libraries), the sanitizer's set-up and, at exit, the
# leak scan: a fifth of a second alone, but many seconds on a loaded machine.
# So the cases are listed right after each link, in parallel with the rest of
# the build, rather than one program after another when CTest starts, and the
# listing gets the time a busy machine needs.
#
# SHARED_CLIPBOARD names the test programs that own or read the X clipboard:
# the tests share one X server, so their cases never run side by side.
function(veltrox_tests)
  cmake_parse_arguments(V "" "DIR;TIMEOUT" "LINKS;SHARED_CLIPBOARD" ${ARGN})
  if(NOT V_TIMEOUT)
    set(V_TIMEOUT 300)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${V_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_link_libraries(${stem} PRIVATE ${V_LINKS} GTest::gtest GTest::gtest_main)
    set(lock)
    if(stem IN_LIST V_SHARED_CLIPBOARD)
      set(lock RESOURCE_LOCK x_clipboard)
    endif()
    gtest_discover_tests(${stem} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 600
                         PROPERTIES TIMEOUT ${V_TIMEOUT} ${lock})
  endforeach()
endfunction()

# veltrox_program(LIB library EXE name): a program is its library plus main.cpp.
function(veltrox_program)
  cmake_parse_arguments(V "" "LIB;EXE" "LINKS" ${ARGN})
  veltrox_library(${V_LIB} EXCLUDE "/main\\.cpp$" LINKS ${V_LINKS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${V_EXE} main.cpp)
    target_link_libraries(${V_EXE} PRIVATE ${V_LIB})
    install(TARGETS ${V_EXE} RUNTIME DESTINATION bin)
  endif()
endfunction()

# veltrox_pictures(GENERATOR name SOURCE gen.cpp OUTPUT file TARGET library [PNGS var])
# Builds a cairo picture generator, runs it at build time into OUTPUT (inline
# data compiled into TARGET) and a pixmaps/ folder beside it with PNG copies.
function(veltrox_pictures)
  cmake_parse_arguments(V "" "GENERATOR;SOURCE;OUTPUT;TARGET" "PNGS" ${ARGN})
  add_executable(${V_GENERATOR} ${V_SOURCE})
  target_link_libraries(${V_GENERATOR} PRIVATE imagegen)
  get_filename_component(dir ${V_OUTPUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${V_OUTPUT} ${V_PNGS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/pixmaps
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${V_GENERATOR}> ${V_OUTPUT} ${dir}/pixmaps
    DEPENDS ${V_GENERATOR}
    COMMENT "Drawing the pictures of ${V_TARGET}")
  target_sources(${V_TARGET} PRIVATE ${V_OUTPUT})
  target_include_directories(${V_TARGET} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
