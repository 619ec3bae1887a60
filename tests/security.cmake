# What the programs do with hostile input: replies from a service built to harm its clients, requests built
# to harm the service, and neighbours (another user on the same computer, run as uid 65534).
#
# Linux only, each for what it is made of: the neighbours run as another uid (setuid in a forked child) in a
# squatted /tmp directory; the hostile requests are raw unix and TCP sockets, symbolic links planted where
# the service writes, file modes under a umask and descriptor limits; the hostile replies come from a
# scripted service on a unix socket to kvctl on a pseudo-terminal. The Win32 side of the atomic writes is
# tested under Wine by store_test.
if(NOT WIN32)
  korvane_test(NAME security_requests_test LABELS security sim SOURCES ${CMAKE_CURRENT_LIST_DIR}/security/requests_test.cpp
    DEPS korvane::simfixture korvane::ipc NEEDS korvaned-sim)
  korvane_test(NAME security_neighbours_test LABELS security e2e
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/security/neighbours_test.cpp
    DEPS korvane::usertesting korvane::simfixture NEEDS kvctl korvaned-sim)
endif()

# kvctl against a scripted service; defined once the whole tests directory is read, after kvctl.cmake's own
# deferred definitions (its test runner).
function(korvane_security_replies)
  if(WIN32 OR NOT TARGET korvane_kvctl_e2e)
    return()
  endif()
  korvane_test(NAME security_replies_test LABELS security e2e cli
    SOURCES ${CMAKE_SOURCE_DIR}/tests/security/replies_test.cpp
    DEPS korvane::kvctl_e2e korvane::ipc_testing NEEDS kvctl korvane-trace)
endfunction()
cmake_language(DEFER CALL korvane_security_replies)
