# The usual hardening of a Debian package's binaries, for every target of the tree (the product's
# libraries are static and linked into it): stack protector, fortified libc calls, control-flow
# protection, and a full RELRO with immediate binding for the executables. scripts/check-package
# checks the packaged program for them.
if(NOT MSVC AND NOT TIRAVOND_SANITIZE)
  add_compile_options(-fstack-protector-strong -fcf-protection)
  # Fortification needs the optimizer (glibc warns otherwise, an error under -Werror): the
  # optimized build types only.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
