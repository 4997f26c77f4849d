# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
# Components therefore appear in the build by existing; no central list to edit.
function(trm_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      # Build folders without blanks ("Trimora Desktop" builds in "Trimora_Desktop"): Ninja finds
      # no dependency file whose path CMake had to quote, and would never rebuild after a header changed.
      string(REPLACE " " "_" binary "${child}")
      if(child STREQUAL "testsupport" AND NOT TRM_TESTS)
        continue()
      endif()
      add_subdirectory("${child}" "${binary}")
    endif()
  endforeach()
endfunction()

# trm_add_tests([folder]): a component's tests (default "tests") or test helpers; a build without
# tests (-DTRM_TESTS=OFF: what an install builds) leaves them out.
function(trm_add_tests)
  if(NOT TRM_TESTS)
    return()
  endif()
  set(folder tests)
  if(ARGC GREATER 0)
    set(folder ${ARGV0})
  endif()
  add_subdirectory(${folder})
endfunction()

# trm_test(NAME name LABELS l1 l2 SOURCES s.cpp... LIBS lib...)
# One GoogleTest executable per component; every test in it carries the labels. Nothing without
# tests.
function(trm_test)
  if(NOT TRM_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} trm_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
  # Discovery splits list-valued PROPERTIES (a second label or variable becomes a property name),
  # so the labels and the environment are set by a script that ctest reads after the test list.
  set(props "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(WRITE "${props}"
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS \"${T_LABELS}\"\n"
    "    ENVIRONMENT \"TRM_SHARED_DIR=${TRM_SHARED_DIR};TRM_SOURCE_DIR=${PROJECT_SOURCE_DIR}\"\n"
    # English texts and C numbers whatever the developer's session: a test that wants a language
    # or a locale sets it.
    "    ENVIRONMENT_MODIFICATION \"LANGUAGE=unset:;LC_ALL=unset:;LC_MESSAGES=unset:;LC_NUMERIC=unset:;LC_TIME=unset:;LANG=set:C.UTF-8\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props}")
endfunction()

# trm_addin_library(target)
# The add-in as the one shared library its host loads, made of the static library's objects (the
# static library is what the tests link), installed with the other add-ins.
function(trm_addin_library target)
  add_library(${target}_library SHARED $<TARGET_OBJECTS:${target}>)
  target_link_libraries(${target}_library PRIVATE ${target})
  set_target_properties(${target}_library PROPERTIES OUTPUT_NAME ${target} INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS ${target}_library LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/trimora)
endfunction()
