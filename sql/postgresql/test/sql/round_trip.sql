-- Round trips against the b90 program: every size from 0 to 40 bytes, the sizes about a line's,
-- and a few larger ones up to past the piece a call works on at a time, each in lines of
-- several lengths. The b90 program encodes the same data; every function must agree with it.
CREATE TEMP TABLE cases AS
  SELECT size, line_length, substring(pool.bytes FROM 1 FOR size) AS data
  FROM (SELECT string_agg(sha256(int4send(i)), '' ORDER BY i) AS bytes
        FROM generate_series(1, 32769) AS i) AS pool,
    (SELECT generate_series(0, 40) UNION ALL SELECT generate_series(57, 63)
     UNION ALL VALUES (1000), (4097), (65539), (1048583)) AS sizes(size),
    unnest(ARRAY[0, 1, 5, 76, 77, 1000]) AS line_length
  WHERE line_length < 1000 OR size >= 1000;
\copy (SELECT size, line_length, encode(data, 'hex') FROM cases) TO PROGRAM '"$PYTHON" "$PG_ABS_SRCDIR/b90_program.py" >"$PG_ABS_BUILDDIR/results/round_trip_b90.tsv"'
CREATE TEMP TABLE program_texts (size integer, line_length integer, text text);
\copy program_texts FROM PROGRAM 'cat "$PG_ABS_BUILDDIR/results/round_trip_b90.tsv"'

SELECT count(*) AS cases,
  string_agg(format('%s/%s', size, line_length), ' ') FILTER (
    WHERE b90_encode(data, line_length) IS DISTINCT FROM text
  ) AS encode_differs,
  string_agg(format('%s/%s', size, line_length), ' ') FILTER (
    WHERE b90_decode(text) IS DISTINCT FROM data
      OR b90_decode_strict(text) IS DISTINCT FROM data
      OR b90_decode(b90_encode(data, line_length)) IS DISTINCT FROM data
  ) AS decode_differs,
  string_agg(format('%s/%s', size, line_length), ' ') FILTER (
    WHERE b90_check(text) IS NOT NULL OR NOT b90_is_canonical(text)
  ) AS not_canonical
FROM cases
LEFT JOIN program_texts USING (size, line_length);
