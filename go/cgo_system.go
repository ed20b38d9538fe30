//go:build b90_system

package b90

// The system's libb90, found through pkg-config.

// #cgo pkg-config: b90
import "C"
