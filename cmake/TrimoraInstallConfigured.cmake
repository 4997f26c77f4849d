# For install scripts (install(SCRIPT)): installs a file made from a template for the prefix being
# installed into, written straight to its place below DESTDIR and the prefix, so an install writes
# nothing into the build folder (a user may install a build that is not theirs) and leaves nothing
# beside what it installs.
#   trm_install_configured(TEMPLATE DESTINATION NAME PERMISSION...)
function(trm_install_configured template destination name)
  set(installed "$ENV{DESTDIR}${destination}/${name}")
  message(STATUS "Installing: ${installed}")
  configure_file("${template}" "${installed}" @ONLY NO_SOURCE_PERMISSIONS)
  file(CHMOD "${installed}" PERMISSIONS ${ARGN})
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${installed}" PARENT_SCOPE)
endfunction()
