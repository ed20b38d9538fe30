"""Builds the b90 package's extension over libb90, compiled first as static libraries."""

import platform
import sys
from pathlib import Path

import setuptools
from setuptools import Extension, setup

# setuptools before 70 builds wheels, and so installs with pip, through the wheel package.
if int(setuptools.__version__.split(".")[0]) < 70:
    try:
        import wheel  # noqa: F401
    except ImportError:
        sys.exit(
            "b90: building needs the 'wheel' package beside setuptools "
            f"{setuptools.__version__}: on Debian 'apt-get install python3-wheel', "
            "elsewhere 'pip install wheel'"
        )

LIB = Path("lib")
ARCHITECTURES = {"x86_64": "x86", "amd64": "x86", "aarch64": "arm", "arm64": "arm"}


def library_sources():
    """libb90's sources as lib/sources.txt lists them, with the kernels of this machine."""
    architecture = ARCHITECTURES.get(platform.machine().lower())
    section = None
    sources = []
    for line in (LIB / "sources.txt").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            section = line.strip("[]")
        elif section in (None, architecture):
            sources.append(str(LIB / line))
    macros = [(f"B90_{architecture.upper()}_KERNELS", None)] if architecture else []
    return sources, macros


sources, macros = library_sources()
common = {"include_dirs": ["include", "lib"], "macros": macros}
setup(
    # C++20 for the library's C++ sources, C99 for its C ones: two libraries, one standard each.
    libraries=[
        (
            "b90_cxx",
            {
                **common,
                "sources": [s for s in sources if s.endswith(".cpp")],
                "cflags": ["-std=c++20", "-fno-exceptions", "-fno-rtti", "-fvisibility=hidden"],
            },
        ),
        ("b90_c", {**common, "sources": [s for s in sources if s.endswith(".c")], "cflags": ["-std=c99"]}),
    ],
    ext_modules=[Extension("b90._b90", sources=["python/b90/_b90.c"], include_dirs=["include"])],
)
