# Writes INPUT to OUTPUT with CR LF line ends; with GROFF set, INPUT is a
# manual page, formatted first as its Windows text (the register windows
# set to 1) in plain text: no bold, underlining or colour, no hyphenation.
# Usage: cmake -DINPUT=... -DOUTPUT=... [-DGROFF=...] -P windows_text.cmake
if(GROFF)
  execute_process(
    COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 -rwindows=1 ${INPUT}
    OUTPUT_VARIABLE text
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff (status ${status}) on ${INPUT}")
  endif()
else()
  file(READ ${INPUT} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
