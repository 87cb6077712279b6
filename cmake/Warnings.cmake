# Warnings for our own targets only; third-party headers arrive as -isystem through imported targets.
function(bruneld_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
endfunction()
