-- A parallel query over a table gives the same sums as a serial one.
CREATE TABLE parallel_rows AS
  SELECT i, substring(sha512(int4send(i)) || sha512(int4send(-i)) FROM 1 FOR i % 101) AS data
  FROM generate_series(1, 30000) AS i;
UPDATE parallel_rows SET data = data || '\x7a' WHERE i % 7 = 0;
ALTER TABLE parallel_rows SET (parallel_workers = 2);
ANALYZE parallel_rows;

SET max_parallel_workers_per_gather = 0;
SELECT sum(length(b90_encode(data, i % 80))) AS encoded,
  sum(length(b90_decode(b90_encode(data) || repeat('z', i % 3)))) AS decoded,
  sum(length(b90_decode_strict(b90_encode(data, 0)))) AS decoded_strictly,
  sum((b90_check(b90_encode(data) || repeat('z', i % 3))).offset) AS fault_offsets,
  count(*) FILTER (WHERE b90_is_canonical(encode(data, 'escape'))) AS canonical
FROM parallel_rows \gset serial_

SET max_parallel_workers_per_gather = 2;
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
EXPLAIN (COSTS OFF)
SELECT sum(length(b90_encode(data, i % 80))) FROM parallel_rows;
SELECT sum(length(b90_encode(data, i % 80))) AS encoded,
  sum(length(b90_decode(b90_encode(data) || repeat('z', i % 3)))) AS decoded,
  sum(length(b90_decode_strict(b90_encode(data, 0)))) AS decoded_strictly,
  sum((b90_check(b90_encode(data) || repeat('z', i % 3))).offset) AS fault_offsets,
  count(*) FILTER (WHERE b90_is_canonical(encode(data, 'escape'))) AS canonical
FROM parallel_rows \gset parallel_

SELECT :serial_encoded = :parallel_encoded AS encoded,
  :serial_decoded = :parallel_decoded AS decoded,
  :serial_decoded_strictly = :parallel_decoded_strictly AS decoded_strictly,
  :serial_fault_offsets = :parallel_fault_offsets AS fault_offsets,
  :serial_canonical = :parallel_canonical AS canonical,
  :serial_encoded > 0 AND :serial_fault_offsets > 0 AND :serial_canonical > 0 AS not_trivial;
DROP TABLE parallel_rows;
