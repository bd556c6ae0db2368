# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it has staged, before
# it packs them: with SOURCE_DATE_EPOCH set, every file and folder is dated
# at that time. The zip and the installer store each file's date, and the
# staged dates are those of the checkout and of the staging itself (the
# programs are stripped there, which dates them now): dated at the commit's
# time (ci/windows_check.sh sets it), two packings of one commit, in one
# checkout or in two, give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  return()
endif()
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: $ENV{SOURCE_DATE_EPOCH}")
endif()
set(_stamp "@$ENV{SOURCE_DATE_EPOCH}")
execute_process(
  COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "${_stamp}" {} +
  RESULT_VARIABLE _result ERROR_VARIABLE _error)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "could not date the staged files ${_stamp}: ${_error}")
endif()
