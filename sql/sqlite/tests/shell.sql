-- The extension in the sqlite3 shell, loaded by its path with .load; run from the folder the
-- module is in, with the sample files two folders up.
.load ./b90
.headers on
.mode list
SELECT b90_encode(x'4869210a6f6b', 0) AS one_line, b90_encode(x'4869210a6f6b', 3) AS lines;
SELECT hex(b90_decode('Iu-V#' || char(13, 10, 9) || 'VD$')) AS forgiving,
  hex(b90_decode_strict('Iu-V#' || char(10) || 'VD$' || char(10))) AS strict;
SELECT quote(b90_check('Iu-V#VD$')) AS canonical, b90_check('!!!!!"') AS lone,
  b90_check('!!!!!' || char(10) || 'zzzzz') AS overflow, b90_check('!!!!!zz') AS final,
  b90_check('!!!!!' || char(10) || '  ~') AS stray;
SELECT quote(b90_encode(NULL)) AS null_data, quote(b90_encode(x'00', NULL)) AS null_length,
  quote(b90_decode(NULL)) AS null_text, quote(b90_decode_strict(NULL)) AS null_strict,
  quote(b90_check(NULL)) AS null_check;
SELECT quote(b90_encode(x'')) AS empty_data, quote(b90_decode('')) AS empty_text,
  quote(b90_decode_strict('')) AS empty_strict, quote(b90_check('')) AS empty_check;
SELECT b90_decode_strict('Iu-V#' || char(10) || '!!!!!' || char(10) || 'z');
SELECT b90_encode(x'00', -1);
-- A table of files, encoded and decoded as the b90 program does.
CREATE TABLE files (name TEXT PRIMARY KEY, data BLOB, text TEXT);
INSERT INTO files VALUES ('sample', readfile('../../examples/sample.bin'),
  CAST(readfile('../../examples/sample.txt') AS TEXT));
SELECT name, length(data) AS bytes, b90_encode(data) = text AS encoded,
  b90_decode(text) = data AS decoded, b90_decode_strict(text) = data AS strict,
  b90_check(text) IS NULL AS canonical
FROM files;
