# Writes a C++ source that holds the bytes of INPUT as the function NAME in
# namespace hvnsim. Run as: cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P embed_text.cmake
# The bytes go out as hex so no character of the text can upset the compiler.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
set(bytes "")
set(offset 0)
while(offset LESS hexLength)
  string(SUBSTRING "${hex}" ${offset} 32 row)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," row "${row}")
  string(APPEND bytes "${row}\n    ")
  math(EXPR offset "${offset} + 32")
endwhile()
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} at build time; edit that file instead.
#include <string_view>

namespace hvnsim {

namespace {

constexpr char kText[] = {
    ${bytes}'\\0'};

}  // namespace

std::string_view ${NAME}() { return std::string_view(kText, ${size}); }

}  // namespace hvnsim
")
# Only touch the output when it changed, so an unchanged file rebuilds nothing.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")

