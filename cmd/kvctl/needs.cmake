# Fails when the kvctl executable at EXE needs libstdc++, {fmt} or utf8proc as shared libraries, naming the {fmt}
# functions it still takes from the shared library, or needs the maths library, whose loading costs a run
# more than the odd rounding kvctl would take from it. Run after linking: cmake -DEXE=... -P needs.cmake
execute_process(COMMAND readelf -d ${EXE} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
if(dynamic MATCHES "NEEDED[^\n]*(libstdc\\+\\+|libfmt)")
  set(library ${CMAKE_MATCH_1})
  execute_process(COMMAND nm -D -C --undefined-only ${EXE} OUTPUT_VARIABLE undefined)
  string(REGEX MATCHALL "fmt::[^\n]*" calls "${undefined}")
  list(JOIN calls "\n  " calls)
  message(FATAL_ERROR "${EXE} needs ${library} as a shared library; add these {fmt} functions to "
                      "cmd/kvctl/fmt_inline.cpp:\n  ${calls}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libm\\.so")
  message(FATAL_ERROR "${EXE} needs the maths library (libm), which kvctl does without; "
                      "`nm -D --undefined-only ${EXE}` lists the maths function it now calls")
endif()
if(dynamic MATCHES "NEEDED[^\n]*libutf8proc")
  message(FATAL_ERROR "${EXE} needs utf8proc as a shared library; cmd/kvctl/CMakeLists.txt links its archive")
endif()
