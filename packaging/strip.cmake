# Run by cpack on its staging folder: the game's binary is stripped as
# Debian's own tools strip it (symbols, and the compilers' notes that a
# program does not use at run time).
# (Only the programs' folders: lintian's overrides file has the game's name too.)
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/sweetlink"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/sweetlink")
foreach(binary IN LISTS binaries)
  if(NOT IS_DIRECTORY "${binary}")
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded "${binary}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${binary}")
    endif()
  endif()
endforeach()
