function(zor_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror=return-type -Wno-missing-field-initializers)
endfunction()
