-- The base-90 group encoding: bytea to text and back, and the check of a text.
\echo Use "CREATE EXTENSION b90" to load this file. \quit

-- The first place where a text is not what the encoder writes: kind is group_overflow,
-- lone_character, final_group_overflow or not_whitespace; offset counts bytes from 0; line and
-- column place the same byte in lines ended by a line feed, both from 1.
CREATE TYPE b90_fault AS (kind text, "offset" bigint, line bigint, "column" bigint);

CREATE FUNCTION b90_encode(data bytea, line_length integer DEFAULT 76) RETURNS text
  AS 'MODULE_PATHNAME', 'pg_b90_encode'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION b90_encode(bytea, integer) IS
  'encode bytes as base-90 group text in lines of line_length characters, each ended by a line feed (0: one line without breaks)';

CREATE FUNCTION b90_decode(text text) RETURNS bytea
  AS 'MODULE_PATHNAME', 'pg_b90_decode'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION b90_decode(text) IS
  'decode base-90 group text, skipping every byte that is not a digit';

CREATE FUNCTION b90_decode_strict(text text) RETURNS bytea
  AS 'MODULE_PATHNAME', 'pg_b90_decode_strict'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION b90_decode_strict(text) IS
  'decode base-90 group text that is exactly what the encoder writes, or fail with SQLSTATE 22P02 at its first fault';

CREATE FUNCTION b90_check(text text) RETURNS b90_fault
  AS 'MODULE_PATHNAME', 'pg_b90_check'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION b90_check(text) IS
  'NULL when the text is exactly what the encoder writes, whitespace between characters aside, else its first fault';

CREATE FUNCTION b90_is_canonical(text text) RETURNS boolean
  AS 'MODULE_PATHNAME', 'pg_b90_is_canonical'
  LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
COMMENT ON FUNCTION b90_is_canonical(text) IS
  'whether the text is exactly what the encoder writes, whitespace between characters aside';
