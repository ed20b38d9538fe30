//! Benchmarks only: see benches/speed.rs.
