# Warnings for our own targets only; third-party headers arrive as -isystem through imported targets.
function(bruneld_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
  # In a batch the source files count as headers to GCC, so a coroutine frame or a class that
  # holds a file-local type draws this warning; every batch stays inside its one target.
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()
