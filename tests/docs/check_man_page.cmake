# Formats the manual page with every groff warning turned on and fails on
# any warning, as `man -l` would show the page.
# Usage: cmake -DGROFF=... -DPAGE=... -P check_man_page.cmake
execute_process(
  COMMAND ${GROFF} -ww -man -Tutf8 ${PAGE}
  OUTPUT_QUIET
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (status ${status}) on ${PAGE}:\n${warnings}")
endif()
