"""Builds the b90 package's extension over libb90, compiled first as static libraries."""

import os
import platform
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import setuptools
from setuptools import Extension, setup
from setuptools.command.build_clib import build_clib

DEBIAN_PYTHON = "/usr/bin/python3"


def builds_wheels(interpreter):
    """Whether an interpreter has setuptools and wheel, as building needs them offline."""
    try:
        return subprocess.run([interpreter, "-c", "import setuptools, wheel"],
                              capture_output=True).returncode == 0
    except OSError:
        return False


def wheel_hint():
    """Where this build finds the wheel package offline: the interpreter that has it."""
    in_venv = sys.prefix != sys.base_prefix
    base = getattr(sys, "_base_executable", None) or str(Path(sys.base_prefix) / "bin" / "python3")
    if in_venv and builds_wheels(base):
        return (f"{base} has it, but this virtual environment does not see it: make the "
                f"environment with '{base} -m venv --system-site-packages DIR'")
    if sys.base_prefix == "/usr" and Path("/usr/lib/python3/dist-packages").is_dir():
        return "on Debian 'apt-get install python3-wheel'"
    if Path(DEBIAN_PYTHON).exists() and builds_wheels(DEBIAN_PYTHON):
        return (f"this Python ({sys.executable}) has none and pip cannot fetch one offline, but "
                f"Debian's {DEBIAN_PYTHON} has it: '{DEBIAN_PYTHON} -m venv "
                "--system-site-packages DIR', then 'DIR/bin/pip install --no-index "
                "--no-build-isolation .'")
    return ("'pip install wheel' where pip reaches a package index; offline, use Debian's "
            f"{DEBIAN_PYTHON} after 'apt-get install python3-setuptools python3-wheel'")


# setuptools before 70 builds wheels, and so installs with pip, through the wheel package.
if int(setuptools.__version__.split(".")[0]) < 70:
    try:
        import wheel  # noqa: F401
    except ImportError:
        sys.exit(f"b90: building needs the 'wheel' package beside setuptools "
                 f"{setuptools.__version__}: {wheel_hint()}")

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


class parallel_build_clib(build_clib):
    """build_clib with each library's sources compiled at once on every core: the library's
    kernels take most of the build, one at a time."""

    def build_libraries(self, libraries):
        for name, info in libraries:
            sources = list(info["sources"])

            def compile_one(source):
                return self.compiler.compile(
                    [source], output_dir=self.build_temp, macros=info.get("macros"),
                    include_dirs=info.get("include_dirs"), extra_postargs=info.get("cflags"),
                    debug=self.debug)

            with ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
                objects = [o for compiled in pool.map(compile_one, sources) for o in compiled]
            self.compiler.create_static_lib(objects, name, output_dir=self.build_clib,
                                            debug=self.debug)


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
    cmdclass={"build_clib": parallel_build_clib},
)
