# Joins script files, in the order given, into one script whose parts share
# one scope: the whole is wrapped in a function that is called at once, so
# that nothing the files declare becomes a global of the page. Each part is
# headed by its file's name. Run in script mode:
#
#   cmake -DOUTPUT=joined.js "-DFILES=a.js|b.js" -P JoinScript.cmake
#
# The joined script is embedded by EmbedText.cmake, which refuses a script
# that would end its element early, so the check holds for the whole text.
string(REPLACE "|" ";" files "${FILES}")
string(CONCAT text "// Joined by cmake/JoinScript.cmake from the files it names; do not edit.\n"
       "(function () {\n'use strict';\n")
foreach(path IN LISTS files)
  file(READ "${path}" part)
  get_filename_component(name "${path}" NAME)
  string(APPEND text "\n// ---- ${name} ----\n\n${part}")
  # A last line without its newline would take what follows into its comment.
  if(NOT part MATCHES "\n$")
    string(APPEND text "\n")
  endif()
endforeach()
string(APPEND text "})();\n")
file(WRITE "${OUTPUT}" "${text}")
