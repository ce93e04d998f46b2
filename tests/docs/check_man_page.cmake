# Formats the manual page with every groff warning turned on and fails on
# any warning, as `man -l` would show the page. Where EXPECTED names a file,
# each of its lines must appear in the page as a reader sees it: plain text,
# without hyphenation, blanks and line breaks counted as one space, so that
# an escape that renders wrongly (a doubled backslash) is caught.
# Usage: cmake -DGROFF=... -DPAGE=... [-DEXPECTED=...] -P check_man_page.cmake
execute_process(
  COMMAND ${GROFF} -ww -man -Tutf8 ${PAGE}
  OUTPUT_QUIET
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff (status ${status}) on ${PAGE}:\n${warnings}")
endif()

if(NOT EXPECTED)
  return()
endif()
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -P-cbou -rHY=0 ${PAGE}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff (status ${status}) on ${PAGE}")
endif()
string(REGEX REPLACE "[ \n]+" " " text "${text}")
file(STRINGS ${EXPECTED} phrases)
set(missing "")
foreach(phrase IN LISTS phrases)
  string(FIND "${text}" "${phrase}" at)
  if(at EQUAL -1)
    string(APPEND missing "  ${phrase}\n")
  endif()
endforeach()
if(NOT missing STREQUAL "")
  message(FATAL_ERROR "${PAGE} as rendered lacks:\n${missing}")
endif()
