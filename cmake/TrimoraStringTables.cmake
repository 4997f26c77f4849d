# trm_string_table(TARGET lib FUNCTION name HEADERS header... [LANGUAGES code...])
# Compiles the string tables in the lang/ folder beside the calling CMakeLists.txt (one <code>.txt
# per language, en.txt included) into the target, with the function that gives the module's
# i18n::ModuleStrings. The headers (written as the target includes them) declare the id names.
# A malformed table file fails the build with its file and line.
# The target sync-string-tables lays the folder's language files out as en.txt again and starts
# the file of every language the product is translated into, and of the LANGUAGES the module
# carries besides them, that the folder lacks.
function(trm_string_table)
  cmake_parse_arguments(S "" "TARGET;FUNCTION" "HEADERS;LANGUAGES" ${ARGN})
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

  set(languages)
  foreach(code IN LISTS S_LANGUAGES)
    list(APPEND languages --new ${code})
  endforeach()
  add_custom_target(sync-string-tables-${S_TARGET}
    COMMAND trm-string-tables sync ${languages} ${CMAKE_CURRENT_SOURCE_DIR}/lang
    COMMENT "Laying the language files of ${S_TARGET} out as its English file"
    VERBATIM)
  if(NOT TARGET sync-string-tables)
    add_custom_target(sync-string-tables)
  endif()
  add_dependencies(sync-string-tables sync-string-tables-${S_TARGET})
endfunction()

# trm_localised_desktop_entry(TARGET name TEMPLATE in OUTPUT out TABLES lang-folder)
# Makes a desktop entry (application entry, KDE service menu) at build time whose KEY=@IDS_NAME@
# lines take the texts of the string table in the folder, English and every translation
# (KEY[de]=...); the target builds it with everything else. Install steps read the output.
function(trm_localised_desktop_entry)
  cmake_parse_arguments(E "" "TARGET;TEMPLATE;OUTPUT;TABLES" "" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${E_TABLES}/*.txt)
  get_filename_component(folder ${E_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${E_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND trm-string-tables desktop-entry --template ${E_TEMPLATE} --output ${E_OUTPUT} ${files}
    DEPENDS trm-string-tables ${E_TEMPLATE} ${files}
    COMMENT "Texts of ${E_OUTPUT}"
    VERBATIM)
  add_custom_target(${E_TARGET} ALL DEPENDS ${E_OUTPUT})
endfunction()
