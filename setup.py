"""Builds the b90 package's extension with libb90's sources compiled into it."""

import platform
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

LIB = Path("lib")


def library_sources():
    """libb90's sources, with the kernels of the machine being built for."""
    machine = platform.machine().lower()
    sources = [path for path in sorted(LIB.rglob("*.c*")) if "kernels" not in path.parts]
    kernels = LIB / "decode" / "kernels", LIB / "encode" / "kernels"
    for folder in kernels:
        sources += sorted(folder.glob("*.cpp"))
    macros = []
    if machine in ("x86_64", "amd64"):
        sources += sorted(path for folder in kernels for path in (folder / "x86").glob("*.cpp"))
        macros.append(("B90_X86_KERNELS", None))
    elif machine in ("aarch64", "arm64"):
        sources += sorted(path for folder in kernels for path in (folder / "arm").glob("*.cpp"))
        macros.append(("B90_ARM_KERNELS", None))
    return [str(path) for path in sources], macros


class build_ext_by_language(build_ext):
    """C++20 for the library's C++ sources, C99 for the C ones: one compiler, two standards."""

    def build_extensions(self):
        compile_one = self.compiler._compile

        def compile_with_standard(obj, src, ext, cc_args, extra_postargs, pp_opts):
            if src.endswith(".cpp"):
                flags = ["-std=c++20", "-fno-exceptions", "-fno-rtti", "-fvisibility=hidden"]
            else:
                flags = ["-std=c99"]
            compile_one(obj, src, ext, cc_args, extra_postargs + flags, pp_opts)

        self.compiler._compile = compile_with_standard
        super().build_extensions()


sources, macros = library_sources()
setup(
    ext_modules=[
        Extension(
            "b90._b90",
            sources=["python/b90/_b90.c"] + sources,
            include_dirs=["include", "lib"],
            define_macros=macros,
        )
    ],
    cmdclass={"build_ext": build_ext_by_language},
)
