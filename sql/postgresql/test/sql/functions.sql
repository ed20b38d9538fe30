-- The functions on small inputs, NULLs, empty values, errors with their SQLSTATEs, and inputs
-- long enough to be worked through a piece at a time.
CREATE EXTENSION b90;

-- What a call returns, or the SQLSTATE, message and detail of its error; line feeds as \n.
CREATE SCHEMA test;
CREATE FUNCTION test.outcome(query text) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  result text;
  state text;
  message text;
  detail text;
BEGIN
  EXECUTE query INTO result;
  RETURN coalesce(replace(result, E'\n', '\n'), 'NULL');
EXCEPTION WHEN OTHERS THEN
  GET STACKED DIAGNOSTICS state = RETURNED_SQLSTATE, message = MESSAGE_TEXT,
    detail = PG_EXCEPTION_DETAIL;
  RETURN 'ERROR ' || state || ': ' || message || coalesce(' / ' || nullif(detail, ''), '');
END
$$;

-- Every function is immutable, strict and parallel safe.
SELECT p.oid::regprocedure AS function, provolatile, proisstrict, proparallel
FROM pg_proc p
JOIN pg_depend d ON d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'b90'
ORDER BY 1::text;

SELECT query, test.outcome(query) FROM (VALUES
  -- Encoding: lines of 76 unless told otherwise, 0 for one line without breaks.
  ($$SELECT b90_encode('\x4869210a6f6b')$$),
  ($$SELECT b90_encode('\x4869210a6f6b', 76)$$),
  ($$SELECT b90_encode('\x4869210a6f6b', 0)$$),
  ($$SELECT b90_encode('\x4869210a6f6b', 3)$$),
  ($$SELECT b90_encode('\x4869210a6f6b', 2147483647)$$),
  ($$SELECT b90_encode('\x4869210a6f6b', -1)$$),
  ($$SELECT b90_encode('\x00', -2147483648)$$),
  -- Decoding skips every byte that is not a digit and never fails.
  ($$SELECT b90_decode(E'Iu-V#\n  VD$\n')$$),
  ($$SELECT b90_decode('zzzzz')$$),
  ($$SELECT b90_decode('!!!!!"')$$),
  ($$SELECT b90_decode('~{|}')$$),
  -- Strict decoding fails at the first fault, worded as the b90 program words it.
  ($$SELECT b90_decode_strict(E'Iu-V#\r\n\tVD$ ')$$),
  ($$SELECT b90_decode_strict(E'!!!!!\nzzzzz')$$),
  ($$SELECT b90_decode_strict('!!!!!"')$$),
  ($$SELECT b90_decode_strict('!!!!!zz')$$),
  ($$SELECT b90_decode_strict(E'!!!!!\n  ~')$$),
  ($$SELECT b90_decode_strict(E'!!{!!!zzzzz')$$),
  -- The check: NULL when canonical, else the first fault.
  ($$SELECT b90_check(E'Iu-V#\nVD$\n')$$),
  ($$SELECT b90_check(E'!!!!!\nzzzzz')$$),
  ($$SELECT b90_check('!!!!!"')$$),
  ($$SELECT b90_check('!!!!!zz')$$),
  ($$SELECT b90_check(E'!!!!!\n  ~')$$),
  ($$SELECT (b90_check(E'!!!!!\n  ~')).column$$),
  ($$SELECT b90_is_canonical(E'Iu-V#\nVD$\n')$$),
  ($$SELECT b90_is_canonical('!!!!!"')$$),
  -- NULL in, NULL out.
  ($$SELECT b90_encode(NULL)$$),
  ($$SELECT b90_encode(NULL, 76)$$),
  ($$SELECT b90_encode('\x00', NULL)$$),
  ($$SELECT b90_decode(NULL)$$),
  ($$SELECT b90_decode_strict(NULL)$$),
  ($$SELECT b90_check(NULL)$$),
  ($$SELECT b90_is_canonical(NULL)$$),
  -- Empty values.
  ($$SELECT b90_encode('')$$),
  ($$SELECT b90_encode('', 0)$$),
  ($$SELECT b90_decode('')$$),
  ($$SELECT b90_decode_strict('')$$),
  ($$SELECT b90_check('')$$),
  ($$SELECT b90_is_canonical('')$$)
) AS calls(query);

-- Texts of a few megabytes, worked through a piece at a time: faults in the second and later
-- pieces, at a piece's end and across two pieces, and in the final group.
CREATE TEMP TABLE long_text AS
  SELECT b90_encode(string_agg(sha256(int4send(i)), '' ORDER BY i)) AS text
  FROM generate_series(1, 100000) AS i;
SELECT length(text), b90_check(text), b90_is_canonical(text),
  length(b90_decode_strict(text)), b90_decode_strict(text) = b90_decode(text) AS same
FROM long_text;
SELECT b90_check(overlay(text PLACING '{' FROM 1048576 + 1)) AS at_a_piece_start,
  b90_check(overlay(text PLACING '{' FROM 1048575 + 1)) AS at_a_piece_end,
  b90_check(overlay(text PLACING '{' FROM 2500000 + 1)) AS later,
  b90_check(text || '!') AS lone_at_the_end
FROM long_text;
SELECT test.outcome(format('SELECT length(b90_decode_strict(%L))', text || E'\n!'))
FROM long_text;
SELECT test.outcome(format('SELECT length(b90_decode_strict(%L))',
  overlay(text PLACING E'\x7f' FROM 2500000 + 1)))
FROM long_text;
-- A group above 2^32 - 1 whose digits straddle the first two pieces.
CREATE TEMP TABLE straddling AS
  SELECT repeat('!', 1048575) || 'zzzzz' || repeat('!', 1048580) AS text;
SELECT b90_check(text), length(b90_decode(text)),
  substring(b90_decode(text) FROM 1048575 / 5 * 4 + 1 FOR 4) AS low_bits,
  test.outcome('SELECT b90_decode_strict(text) FROM straddling')
FROM straddling;
-- Long values as a table stores them: out of line and uncompressed, read a slice of their
-- chunks at a time, and compressed, read whole; each gives what the same value in memory does.
CREATE TEMP TABLE stored (out_of_line text, compressed text, data bytea);
ALTER TABLE stored ALTER out_of_line SET STORAGE EXTERNAL, ALTER data SET STORAGE EXTERNAL;
INSERT INTO stored
  SELECT text || '{', repeat('!!!!!', 500000) || '!!', b90_decode(text) FROM long_text;
SELECT pg_column_compression(out_of_line) IS NULL AS out_of_line_uncompressed,
  pg_column_compression(compressed) IS NOT NULL AS compressed,
  b90_check(out_of_line), b90_is_canonical(out_of_line),
  b90_decode(out_of_line) = b90_decode(out_of_line || '') AS decoded,
  test.outcome('SELECT b90_decode_strict(out_of_line) FROM stored') =
    test.outcome(format('SELECT b90_decode_strict(%L)', out_of_line)) AS same_fault,
  b90_encode(data) = (SELECT text FROM long_text) AS encoded,
  b90_check(compressed), length(b90_decode(compressed)), length(b90_decode_strict(compressed))
FROM stored;
