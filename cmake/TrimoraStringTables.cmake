# trm_string_table(TARGET lib FUNCTION name HEADERS header...)
# Compiles the string tables in the lang/ folder beside the calling CMakeLists.txt (one <code>.txt
# per language, en.txt included) into the target, with the function that gives the module's
# i18n::ModuleStrings. The headers (written as the target includes them) declare the id names.
# A malformed table file fails the build with its file and line.
function(trm_string_table)
  cmake_parse_arguments(S "" "TARGET;FUNCTION" "HEADERS" ${ARGN})
  # A new language file joins the build by existing.
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lang/*.txt)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${S_TARGET}_strings.cpp)
  set(includes)
  foreach(header IN LISTS S_HEADERS)
    list(APPEND includes --include ${header})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND trm-string-tables cpp --function ${S_FUNCTION} --output ${output} ${includes} ${files}
    DEPENDS trm-string-tables ${files}
    COMMENT "String tables of ${S_TARGET}"
    VERBATIM)
  target_sources(${S_TARGET} PRIVATE ${output})
  target_link_libraries(${S_TARGET} PUBLIC i18n)
endfunction()
