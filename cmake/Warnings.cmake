# Strict warnings for our own targets; warnings are errors in CI.
function(tiravond_warnings target)
  if(MSVC)
    # /utf-8: the sources are UTF-8 (the compiler would read them in the system code page).
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8 /Zc:__cplusplus)
    if(TIRAVOND_WERROR)
      target_compile_options(${target} PRIVATE /WX)
    endif()
    return()
  endif()
  # Aggregates are built with their leading fields only: omitted optional fields are absent by design.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # g++ 12 reports std::optional members as maybe-uninitialized at -O2 where they are not.
  target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  if(TIRAVOND_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every target of the tree, ours or not: a sanitized build must not link an unsanitized part.
if(TIRAVOND_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
