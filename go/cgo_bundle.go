//go:build !b90_system

package b90

// The library's own sources, copied into internal/libb90 by bundle.sh and compiled through the
// lib-*.cpp wrappers beside this file. One set of flags suits every file: each x86 kernel
// function carries its own target attribute, and the library picks its kernels at run time.

// #cgo CFLAGS: -I${SRCDIR}/internal/libb90/include
// #cgo CXXFLAGS: -std=c++20 -fno-exceptions -fno-rtti -fvisibility=hidden
// #cgo CXXFLAGS: -I${SRCDIR}/internal/libb90/include -I${SRCDIR}/internal/libb90/lib
// #cgo amd64 CXXFLAGS: -DB90_X86_KERNELS
// #cgo arm64 CXXFLAGS: -DB90_ARM_KERNELS
import "C"
