//! B90_KERNEL as in C: each kernel gives the same results, an unknown name is refused.
mod common;

use std::process::Command;

const KERNELS_OF_ANY_BUILD: [&str; 6] = ["scalar", "sse4.1", "avx2", "avx512", "neon", "simd128"];

/// Runs one test of this file in a new process with B90_KERNEL set.
fn run_with_kernel(kernel: Option<&str>, test: &str) -> std::process::Output {
    let mut command = Command::new(std::env::current_exe().unwrap());
    command.args([
        "--exact",
        test,
        "--include-ignored",
        "--nocapture",
        "--test-threads=1",
    ]);
    match kernel {
        Some(kernel) => command.env("B90_KERNEL", kernel),
        None => command.env_remove("B90_KERNEL"),
    };
    command.output().unwrap()
}

/// In a process of its own: what the kernel named in B90_KERNEL makes of the vectors.
#[test]
#[ignore = "run by every_kernel_gives_the_same_results, with B90_KERNEL set"]
fn vectors_on_the_requested_kernel() {
    // After the harness's "test NAME ... ", on a line of its own.
    println!("\nkernel={}", b90::kernel());
    for vector in common::vectors() {
        if let common::Vector::Encode {
            line_length,
            data,
            text,
        } = vector
        {
            assert_eq!(b90::encode_with(&data, line_length).as_bytes(), text);
            assert_eq!(b90::decode(&text), data);
            assert_eq!(b90::check(&text), Ok(()));
        }
    }
    let data = common::data_of(100_003, 2);
    let text = b90::encode(&data);
    let mut damaged = text.clone().into_bytes();
    damaged[77_777] = b'{';
    println!("digest={:x}", digest(text.as_bytes()));
    println!("decoded={:x}", digest(&b90::decode(&damaged)));
    println!("fault={:?}", b90::check(&damaged));
}

fn digest(bytes: &[u8]) -> u64 {
    bytes.iter().fold(0xcbf2_9ce4_8422_2325, |h, &b| {
        (h ^ b as u64).wrapping_mul(0x100_0000_01b3)
    })
}

fn report(output: &std::process::Output) -> (String, String) {
    let stdout = String::from_utf8_lossy(&output.stdout);
    assert!(
        output.status.success(),
        "{stdout}{}",
        String::from_utf8_lossy(&output.stderr)
    );
    let kernel = stdout
        .lines()
        .find_map(|l| l.strip_prefix("kernel="))
        .unwrap()
        .to_string();
    let results = stdout
        .lines()
        .filter(|l| l.contains('=') && !l.starts_with("kernel="))
        .collect();
    (kernel, results)
}

#[test]
fn every_kernel_gives_the_same_results() {
    let (fastest, expected) = report(&run_with_kernel(None, "vectors_on_the_requested_kernel"));
    for kernel in KERNELS_OF_ANY_BUILD {
        let (ran, results) = report(&run_with_kernel(
            Some(kernel),
            "vectors_on_the_requested_kernel",
        ));
        if ran != kernel {
            // A kernel this build lacks or this CPU cannot run leaves the choice to the library.
            assert_eq!(ran, fastest, "B90_KERNEL={kernel}");
            common::say(&format!("every_kernel_gives_the_same_results: {kernel}: SKIPPED, not on this build or CPU ({ran} ran)"));
            continue;
        }
        assert_eq!(results, expected, "B90_KERNEL={kernel}");
    }
}

/// In a process of its own: a call that runs a kernel, whatever B90_KERNEL says.
#[test]
#[ignore = "run by an_unknown_kernel_name_is_refused, with B90_KERNEL set"]
fn decode_on_the_requested_kernel() {
    println!("decoded={:?}", b90::decode("Iu-V#VD$"));
}

#[test]
fn an_unknown_kernel_name_is_refused() {
    let output = run_with_kernel(Some("no-such-kernel"), "decode_on_the_requested_kernel");
    let stderr = String::from_utf8_lossy(&output.stderr);
    assert!(!output.status.success());
    assert!(
        stderr.contains(
            "B90_KERNEL names no kernel this machine runs: \"no-such-kernel\"; the kernels are \
             scalar, sse4.1, avx2, avx512, neon and simd128"
        ),
        "{stderr}"
    );
    let output = run_with_kernel(Some("scalar"), "decode_on_the_requested_kernel");
    assert!(output.status.success());
    assert!(String::from_utf8_lossy(&output.stdout).contains("decoded=[72, 105, 33, 10, 111, 107]"));
}
