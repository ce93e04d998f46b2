# Checks that the shared library is libhvnapi.so.1 and leaves exactly the
# nine calls of the interface visible, nothing else.
# Run as: cmake -DLIBRARY=... -DNM=... -DOBJDUMP=... -P check_exports.cmake
get_filename_component(name "${LIBRARY}" NAME)
if(NOT name STREQUAL "libhvnapi.so.1")
  message(FATAL_ERROR "library file is ${name}, not libhvnapi.so.1")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE headers
                RESULT_VARIABLE failed)
if(failed OR NOT headers MATCHES "SONAME +libhvnapi\\.so\\.1\n")
  message(FATAL_ERROR "SONAME is not libhvnapi.so.1")
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}" OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" symbol "${line}")
  list(APPEND exported "${symbol}")
endforeach()
list(SORT exported)
set(expected hvnBeginQuery hvnEndQuery hvnGetLibraryVersion hvnGetNextQObj hvnInitEx
    hvnReturnCodeText hvnSetUp hvnTearDown hvnTerminate)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported symbols are:\n  ${exported}\nexpected:\n  ${expected}")
endif()
message(STATUS "libhvnapi.so.1 exports exactly the nine calls")
