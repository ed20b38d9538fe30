// Builds libb90 from its sources, or links the system's through pkg-config when
// B90_SYS_USE_PKG_CONFIG=1. Either way it records the header's version for the crate's
// constants and compiles the layout table the tests compare the Rust declarations with.
//
// The sources are the library's include/ and lib/: in the repository, two folders up; in the
// published crate, the copy in libb90/ that rust/package.sh makes for the packing. Those of
// lib/sources.txt are built, as CMake reads them: the common ones and the kernels of the
// target's architecture. Every x86 kernel function carries its own target attribute, so every
// file builds with the same flags and the library picks a kernel from the CPU at run time.
use std::env;
use std::fs;
use std::path::{Path, PathBuf};

fn main() {
    println!("cargo:rerun-if-env-changed=B90_SYS_USE_PKG_CONFIG");
    println!("cargo:rerun-if-changed=build.rs");
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    let layout_source = manifest.join("layout.c");
    println!("cargo:rerun-if-changed={}", layout_source.display());
    let root = library_root(&manifest);
    // From here on paths are relative to the library's root, for cc names each object after
    // the path of its source, below OUT_DIR: several sources share a file name.
    env::set_current_dir(&root).unwrap();
    // For the test that finds every function of the header declared.
    println!(
        "cargo:rustc-env=B90_SYS_SOURCE_HEADER={}",
        root.join("include/b90.h").display()
    );

    let include = if env::var_os("B90_SYS_USE_PKG_CONFIG").map_or(false, |v| v == "1") {
        link_system(Path::new("include/b90.h"))
    } else {
        build_bundled(&root);
        Some(root.join("include"))
    };

    let mut layout = cc::Build::new();
    if let Some(include) = &include {
        layout.include(include);
        println!("cargo:include={}", include.display());
    }
    write_version(layout.clone());
    layout
        .file(layout_source)
        .flag_if_supported("-std=c11")
        .compile("b90_sys_layout");
}

/// The folder that holds the library's include/ and lib/.
fn library_root(manifest: &Path) -> PathBuf {
    let candidates = [manifest.join("libb90"), manifest.join("../..")];
    for root in &candidates {
        if root.join("lib/sources.txt").is_file() && root.join("include/b90.h").is_file() {
            return root.canonicalize().unwrap();
        }
    }
    panic!(
        "b90-sys: the library's sources are in neither {} nor {}. A crate for publishing is \
         made by rust/package.sh, which copies them in; or set B90_SYS_USE_PKG_CONFIG=1 to \
         link an installed libb90.",
        candidates[0].display(),
        candidates[1].display()
    );
}

fn build_bundled(root: &Path) {
    let listed = fs::read_to_string("lib/sources.txt").unwrap();
    for folder in ["include", "lib"] {
        for file in files_under(&root.join(folder)) {
            println!("cargo:rerun-if-changed={}", file.display());
        }
    }

    let target_arch = env::var("CARGO_CFG_TARGET_ARCH").unwrap();
    let features = env::var("CARGO_CFG_TARGET_FEATURE").unwrap_or_default();
    let (section, define) = match target_arch.as_str() {
        "x86_64" => (Some("x86"), Some("B90_X86_KERNELS")),
        "aarch64" => (Some("arm"), Some("B90_ARM_KERNELS")),
        // A module has SIMD128 throughout or not at all: the target's features decide.
        "wasm32" if features.split(',').any(|f| f == "simd128") => {
            (Some("wasm"), Some("B90_WASM_KERNELS"))
        }
        _ => (None, None),
    };
    let (mut cxx, mut c) = (Vec::new(), Vec::new());
    let mut current = "common".to_string();
    for line in listed.lines().map(str::trim) {
        if line.is_empty() || line.starts_with('#') {
            continue;
        }
        if line.starts_with('[') && line.ends_with(']') {
            current = line[1..line.len() - 1].to_string();
        } else if current == "common" || Some(current.as_str()) == section {
            let path = Path::new("lib").join(line);
            if line.ends_with(".c") {
                c.push(path);
            } else {
                cxx.push(path);
            }
        }
    }

    let mut common = cc::Build::new();
    // The kernels use GCC's and Clang's target attributes, vector extensions and builtins.
    if common.get_compiler().is_like_msvc() {
        panic!("b90-sys: libb90 builds with GCC or Clang (MinGW-w64 on Windows), not with MSVC");
    }
    common
        .include("include")
        .include("lib")
        .flag_if_supported("-fvisibility=hidden");
    if let Some(define) = define {
        common.define(define, None);
    }
    // Nothing of the C++ runtime: no exceptions, no RTTI, no library to link.
    let mut cxx_build = common.clone();
    cxx_build
        .cpp(true)
        .cpp_link_stdlib(None)
        .flag("-std=c++20")
        .flag("-fno-exceptions")
        .flag("-fno-rtti")
        .files(&cxx);
    cxx_build.compile("b90");
    common.flag("-std=c99").files(&c).compile("b90_c");
}

/// Links the system's libb90 of the bundled header's major and minor version and returns its
/// include directory when pkg-config names one.
fn link_system(bundled_header: &Path) -> Option<PathBuf> {
    let (major, minor) = header_version(bundled_header);
    let wanted = format!("{major}.{minor}");
    let next = format!("{major}.{}", minor + 1);
    let library = pkg_config::Config::new()
        .range_version(wanted.as_str()..next.as_str())
        .probe("b90")
        .unwrap_or_else(|error| {
            panic!("b90-sys: B90_SYS_USE_PKG_CONFIG=1 but no libb90 {wanted}.x was found: {error}")
        });
    library
        .include_paths
        .into_iter()
        .find(|path| path.join("b90.h").is_file())
}

fn header_version(header: &Path) -> (u32, u32) {
    let text = fs::read_to_string(header)
        .unwrap_or_else(|error| panic!("b90-sys: {}: {error}", header.display()));
    let number = |name: &str| -> u32 {
        text.lines()
            .find_map(|line| line.strip_prefix(&format!("#define {name} ")))
            .and_then(|value| value.trim().parse().ok())
            .unwrap_or_else(|| panic!("b90-sys: {} defines no {name}", header.display()))
    };
    (number("B90_VERSION_MAJOR"), number("B90_VERSION_MINOR"))
}

/// The version constants of the header the build uses, as the C preprocessor sees them.
fn write_version(mut build: cc::Build) {
    let out = PathBuf::from(env::var_os("OUT_DIR").unwrap());
    let probe = out.join("version_probe.c");
    fs::write(
        &probe,
        "#include <b90.h>\nb90_sys_version B90_VERSION_MAJOR B90_VERSION_MINOR \
         B90_VERSION_PATCH B90_VERSION_STRING\n",
    )
    .unwrap();
    let expanded = String::from_utf8(build.file(&probe).expand()).unwrap();
    let line = expanded
        .lines()
        .find_map(|line| line.trim().strip_prefix("b90_sys_version "))
        .expect("b90-sys: the preprocessor gave no version line");
    let fields: Vec<&str> = line.split_whitespace().collect();
    let (major, minor, patch, string) = match fields[..] {
        [major, minor, patch, string] => (major, minor, patch, string),
        _ => panic!("b90-sys: the header's version does not read as four fields: {line}"),
    };
    let number = |field: &str| -> u32 {
        field
            .trim_end_matches(|c: char| c.is_ascii_alphabetic())
            .parse()
            .unwrap_or_else(|_| panic!("b90-sys: the header's version is not numbers: {line}"))
    };
    let rust = format!(
        "/// The major version of the `b90.h` this crate was built with.\n\
         ///\n/// ```\n/// let major = b90_sys::B90_VERSION_MAJOR;\n/// # let _ = major;\n/// ```\n\
         pub const B90_VERSION_MAJOR: u32 = {};\n\
         /// The minor version of the `b90.h` this crate was built with.\n\
         ///\n/// ```\n/// let minor = b90_sys::B90_VERSION_MINOR;\n/// # let _ = minor;\n/// ```\n\
         pub const B90_VERSION_MINOR: u32 = {};\n\
         /// The patch version of the `b90.h` this crate was built with.\n\
         ///\n/// ```\n/// let patch = b90_sys::B90_VERSION_PATCH;\n/// # let _ = patch;\n/// ```\n\
         pub const B90_VERSION_PATCH: u32 = {};\n\
         /// The version of the `b90.h` this crate was built with, as `MAJOR.MINOR.PATCH`.\n\
         ///\n/// ```\n/// let version = b90_sys::B90_VERSION_STRING;\n\
         /// assert_eq!(version.split('.').count(), 3);\n/// ```\n\
         pub const B90_VERSION_STRING: &str = {};\n",
        number(major),
        number(minor),
        number(patch),
        string
    );
    fs::write(out.join("version.rs"), rust).unwrap();
}

fn files_under(dir: &Path) -> Vec<PathBuf> {
    let mut files = Vec::new();
    let mut pending = vec![dir.to_path_buf()];
    while let Some(dir) = pending.pop() {
        for entry in fs::read_dir(&dir).into_iter().flatten().flatten() {
            let path = entry.path();
            if path.is_dir() {
                pending.push(path);
            } else {
                files.push(path);
            }
        }
    }
    files
}
