# cpp-httplib compiled from its source into a static library, for builds
# that cannot use Debian's shared one: the Windows cross build, which has
# none, and a static Linux program. The source is Debian's own of the
# version libcpp-httplib-dev installs (ci/httplib_source.sh unpacks it), its
# header split into declarations and definitions as the library's build
# does (cmake/SplitHttplib.cmake). Built without TLS and compression: the
# preview serves plain HTTP on loopback and needs neither.
function(scenario_httplib_from_source target source_dir)
  if(NOT EXISTS "${source_dir}/httplib.h")
    message(FATAL_ERROR "SCENARIO_BUILDER_HTTPLIB_SOURCE: ${source_dir} holds no httplib.h "
                        "(bash ci/httplib_source.sh DIR unpacks Debian's source there)")
  endif()
  set(out ${CMAKE_BINARY_DIR}/httplib)
  file(MAKE_DIRECTORY ${out})
  add_custom_command(
    OUTPUT ${out}/httplib.h ${out}/httplib.cc
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source_dir}/httplib.h -DOUTPUT_DIR=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/SplitHttplib.cmake
    DEPENDS ${source_dir}/httplib.h ${PROJECT_SOURCE_DIR}/cmake/SplitHttplib.cmake
    COMMENT "Splitting cpp-httplib's header into declarations and definitions"
    VERBATIM)
  add_library(${target} STATIC ${out}/httplib.cc ${out}/httplib.h)
  # Another project's code: its warnings are not ours to fix, and a system
  # include keeps them out of the files that include its header.
  target_compile_options(${target} PRIVATE -w)
  target_include_directories(${target} SYSTEM PUBLIC ${out})
  # poll() rather than select() on POSIX, where select's fixed set of
  # descriptors is overrun by a descriptor past its size; Debian's build of
  # the library does the same. Not on Windows, where a set is a counted
  # array that refuses what does not fit, and where the split header's last
  # line takes back the name poll before the definitions use it.
  if(NOT WIN32)
    target_compile_definitions(${target} PUBLIC CPPHTTPLIB_USE_POLL)
  endif()
  target_link_libraries(${target} PUBLIC Threads::Threads)
  if(WIN32)
    target_link_libraries(${target} PUBLIC ws2_32)
  endif()
endfunction()
