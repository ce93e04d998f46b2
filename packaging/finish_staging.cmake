# Run by CPack on the staged files of both packages, after the install and
# the strip and before the archives are written (CPACK_PRE_BUILD_SCRIPTS).
#  - The programs lose their run path: $ORIGIN/../lib is right for the build
#    tree and for a plain install under a prefix, but a packaged program in
#    /usr/bin must not look for a library beside itself (/usr/lib belongs to
#    the package manager). chrpath comes from Debian's package of that name.
#  - Every ELF file loses the sections strip leaves behind that nothing reads
#    at run time: .comment (the compiler's version) and .note.
#  - The stand-in's dependencies are worked out here with dpkg-shlibdeps,
#    because CPack's own run of that tool comes with a postinst and a postrm
#    calling ldconfig for any library below /usr/lib, and the stand-in's
#    private folder is one that ldconfig does not scan.
find_program(NIMBREL_CHRPATH chrpath REQUIRED)
find_program(NIMBREL_OBJCOPY objcopy REQUIRED)
find_program(NIMBREL_SHLIBDEPS dpkg-shlibdeps REQUIRED)

set(staging ${CPACK_TEMPORARY_DIRECTORY})

foreach(program nimbrel nimbrel-fleet)
  set(file ${staging}/nimbrel/usr/bin/${program})
  execute_process(COMMAND ${NIMBREL_CHRPATH} -d ${file} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chrpath -d ${file} ended with ${status}")
  endif()
endforeach()

set(library ${staging}/standin/usr/lib/nimbrel-standin/libhvnapi.so.1)
foreach(file ${staging}/nimbrel/usr/bin/nimbrel ${staging}/nimbrel/usr/bin/nimbrel-fleet ${library})
  execute_process(
    COMMAND ${NIMBREL_OBJCOPY} --remove-section=.comment --remove-section=.note ${file}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy on ${file} ended with ${status}")
  endif()
endforeach()

# dpkg-shlibdeps wants a debian/control in its working folder, which it
# does not read for this use.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/standin-shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(
  COMMAND ${NIMBREL_SHLIBDEPS} -O ${library}
  WORKING_DIRECTORY ${work}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE substvars
  ERROR_VARIABLE complaints
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=(.+)")
  message(FATAL_ERROR "dpkg-shlibdeps on ${library} ended with ${status}: ${complaints}")
endif()
set(CPACK_DEBIAN_STANDIN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
