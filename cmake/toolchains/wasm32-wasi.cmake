# WebAssembly with Debian's Clang, lld and wasi-libc: the library and the JavaScript package's
# modules; no programs, as the modules run in a JavaScript host.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compilers' checks cannot run a program in the host, and need none.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
