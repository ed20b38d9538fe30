-- The vectors shared by every binding, each record checked with every function it bears on.
-- A text cannot hold a NUL byte: records whose text holds one are left out, and counted.
\set vectors `cat "$B90_VECTORS"`
CREATE TEMP TABLE vectors AS
  SELECT number, fields[1] AS record, fields
  FROM regexp_split_to_table(:'vectors', E'\n') WITH ORDINALITY AS lines(line, number),
    string_to_array(line, E'\t') AS fields
  WHERE line <> '' AND line NOT LIKE '#%';

CREATE FUNCTION pg_temp.bytes(hex text) RETURNS bytea LANGUAGE sql IMMUTABLE
  RETURN decode(CASE hex WHEN '-' THEN '' ELSE hex END, 'hex');
CREATE FUNCTION pg_temp.has_nul(hex text) RETURNS boolean LANGUAGE sql IMMUTABLE
  RETURN position('\x00'::bytea IN pg_temp.bytes(hex)) > 0;
CREATE FUNCTION pg_temp.text_of(hex text) RETURNS text LANGUAGE sql IMMUTABLE
  RETURN convert_from(pg_temp.bytes(hex), 'SQL_ASCII');

-- encode LINE_LENGTH DATA TEXT: the numbers of the records that fail each step.
SELECT count(*) AS records,
  string_agg(number::text, ' ') FILTER (
    WHERE b90_encode(pg_temp.bytes(fields[3]), fields[2]::int) <> pg_temp.text_of(fields[4])
  ) AS encode_fails,
  string_agg(number::text, ' ') FILTER (
    WHERE b90_decode(pg_temp.text_of(fields[4])) <> pg_temp.bytes(fields[3])
      OR b90_decode_strict(pg_temp.text_of(fields[4])) <> pg_temp.bytes(fields[3])
  ) AS decode_fails,
  string_agg(number::text, ' ') FILTER (
    WHERE b90_check(pg_temp.text_of(fields[4])) IS NOT NULL
      OR NOT b90_is_canonical(pg_temp.text_of(fields[4]))
  ) AS check_fails
FROM vectors WHERE record = 'encode';

-- decode TEXT DATA
SELECT count(*) AS records, count(*) FILTER (WHERE pg_temp.has_nul(fields[2])) AS left_out,
  string_agg(number::text, ' ') FILTER (
    WHERE NOT pg_temp.has_nul(fields[2])
      AND b90_decode(pg_temp.text_of(fields[2])) <> pg_temp.bytes(fields[3])
  ) AS decode_fails
FROM vectors WHERE record = 'decode';

-- check TEXT KIND OFFSET LINE COLUMN STRICT_DATA: the fault as a row, and strict decoding's
-- bytes or its error, worded as the b90 program words the fault.
CREATE TEMP TABLE phrases (kind text, phrase text);
INSERT INTO phrases VALUES
  ('group_overflow', 'group above 2^32 - 1'),
  ('lone_character', 'lone character at the end'),
  ('final_group_overflow', 'final group above its byte count'),
  ('not_whitespace', 'byte that is neither a digit nor whitespace');
CREATE TEMP TABLE checks AS
  SELECT number, pg_temp.has_nul(fields[2]) AS left_out,
    CASE WHEN NOT pg_temp.has_nul(fields[2]) THEN pg_temp.text_of(fields[2]) END AS text,
    fields[3] AS kind, fields[4] AS "offset", fields[5] AS line, fields[6] AS "column",
    fields[7] AS strict_data
  FROM vectors WHERE record = 'check';
SELECT count(*) AS records, count(*) FILTER (WHERE left_out) AS left_out,
  string_agg(number::text, ' ') FILTER (
    WHERE NOT left_out AND coalesce(b90_check(text)::text, 'canonical') <> CASE kind
      WHEN 'canonical' THEN 'canonical'
      ELSE format('(%s,%s,%s,%s)', kind, "offset", line, "column") END
      OR NOT left_out AND b90_is_canonical(text) <> (kind = 'canonical')
  ) AS check_fails,
  string_agg(number::text, ' ') FILTER (
    WHERE NOT left_out AND test.outcome(format('SELECT encode(b90_decode_strict(%L), ''hex'')', text)) <>
      CASE kind
      WHEN 'canonical' THEN CASE strict_data WHEN '-' THEN '' ELSE strict_data END
      ELSE format('ERROR 22P02: %s:%s: %s (offset %s) / Fault %s at offset %s, line %s, column %s.',
        line, "column", phrase, "offset", kind, "offset", line, "column") END
  ) AS strict_fails
FROM checks LEFT JOIN phrases USING (kind);
