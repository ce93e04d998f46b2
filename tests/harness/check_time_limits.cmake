# Fails when a test of this build folder has no TIMEOUT: without one, a hung
# test holds a plain `ctest` for CTest's default of 1,500 seconds.
# Run as: cmake -DCTEST=... -DBUILD_DIR=... -DSCRATCH=... -P check_time_limits.cmake
#
# The tests are listed by ctest itself, discovered GoogleTest cases included.
# Listing writes ctest's log into the folder it lists, where the ctest that
# runs this check is writing its own; so the list is taken from a copy of the
# folder's test files in SCRATCH (the discovered-test files they include are
# named by absolute path and are read where they are).
file(REMOVE_RECURSE "${SCRATCH}")
file(GLOB_RECURSE testfiles RELATIVE "${BUILD_DIR}" "${BUILD_DIR}/CTestTestfile.cmake")
foreach(testfile IN LISTS testfiles)
  if(NOT testfile MATCHES "Testing/" AND NOT "${BUILD_DIR}/${testfile}" MATCHES "^${SCRATCH}/")
    get_filename_component(folder "${SCRATCH}/${testfile}" DIRECTORY)
    file(COPY "${BUILD_DIR}/${testfile}" DESTINATION "${folder}")
  endif()
endforeach()

execute_process(COMMAND "${CTEST}" --test-dir "${SCRATCH}" --show-only=json-v1
                OUTPUT_FILE "${SCRATCH}/tests.json" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest --show-only=json-v1 failed: ${status}")
endif()

# ctest writes its JSON one key to a line, a test's name six columns in and
# the name of each of its properties ten. Reading lines keeps this linear in
# the number of tests; the count is checked against the parsed JSON, so a
# change of that layout fails here instead of passing unchecked. Brackets and
# semicolons would upset CMake's lists, and no line needs them.
file(READ "${SCRATCH}/tests.json" json)
string(REPLACE ";" "," text "${json}")
string(REPLACE "[" "(" text "${text}")
string(REPLACE "]" ")" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(count 0)
set(current "")
set(missing "")
foreach(line IN LISTS lines)
  if(line MATCHES "^      \"name\" : \"(.*)\",?$")
    if(NOT current STREQUAL "" AND NOT timed)
      list(APPEND missing "${current}")
    endif()
    set(current "${CMAKE_MATCH_1}")
    set(timed FALSE)
    math(EXPR count "${count} + 1")
  elseif(line MATCHES "^          \"name\" : \"TIMEOUT\",?$")
    set(timed TRUE)
  endif()
endforeach()
if(NOT current STREQUAL "" AND NOT timed)
  list(APPEND missing "${current}")
endif()

string(JSON listed LENGTH "${json}" tests)
if(NOT count EQUAL listed OR listed EQUAL 0)
  message(FATAL_ERROR "read ${count} test names of the ${listed} that ctest listed")
endif()
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "tests without a TIMEOUT:\n  ${names}")
endif()
message(STATUS "${listed} tests, each with a TIMEOUT")
file(REMOVE_RECURSE "${SCRATCH}")
