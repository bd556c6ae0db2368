# Splits cpp-httplib's single header into a header of declarations and a
# source file of definitions, as the library's own split.py does when its
# build compiles it (Debian's libcpp-httplib-dev ships the header made so):
# two border lines enclose the definitions; outside them is the header,
# inside them the source, with `inline ` taken out. Run in script mode:
#
#   cmake -DINPUT=httplib.h -DOUTPUT_DIR=dir -P SplitHttplib.cmake
#
# The text goes through as one string, never as a CMake list, so that its
# semicolons and brackets reach the output unchanged.
set(border "// ----------------------------------------------------------------------------")
file(READ "${INPUT}" text)

# The offsets of the border's line: where it starts, and past its newline.
function(border_line text from start_var next_var)
  string(SUBSTRING "${text}" ${from} -1 rest)
  string(FIND "${rest}" "${border}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${INPUT}: no pair of border lines around the definitions")
  endif()
  string(SUBSTRING "${rest}" 0 ${at} before)
  string(FIND "${before}" "\n" line_start REVERSE)
  math(EXPR line_start "${from} + ${line_start} + 1")
  math(EXPR after "${from} + ${at}")
  string(SUBSTRING "${text}" ${after} -1 tail)
  string(FIND "${tail}" "\n" newline)
  if(newline LESS 0)
    message(FATAL_ERROR "${INPUT}: the border line is the last line")
  endif()
  math(EXPR next "${after} + ${newline} + 1")
  set(${start_var} ${line_start} PARENT_SCOPE)
  set(${next_var} ${next} PARENT_SCOPE)
endfunction()

border_line("${text}" 0 first_start first_next)
border_line("${text}" ${first_next} second_start second_next)
string(SUBSTRING "${text}" 0 ${first_start} head)
math(EXPR inside_length "${second_start} - ${first_next}")
string(SUBSTRING "${text}" ${first_next} ${inside_length} inside)
string(SUBSTRING "${text}" ${second_next} -1 tail)
string(REPLACE "inline " "" inside "${inside}")

# Written under temporary names and renamed, so that a build that stops
# halfway never leaves half a file that looks current.
file(WRITE "${OUTPUT_DIR}/httplib.h.part" "${head}${tail}")
file(WRITE "${OUTPUT_DIR}/httplib.cc.part"
     "#include \"httplib.h\"\nnamespace httplib {\n${inside}} // namespace httplib\n")
file(RENAME "${OUTPUT_DIR}/httplib.h.part" "${OUTPUT_DIR}/httplib.h")
file(RENAME "${OUTPUT_DIR}/httplib.cc.part" "${OUTPUT_DIR}/httplib.cc")
