// The SQLite extension loaded by its path into better-sqlite3: calls, NULLs, an error, and the
// shared vectors' check records. B90_SQLITE_MODULE names the module (default: ../b90.so).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';
import Database from 'better-sqlite3';

const here = (path) => fileURLToPath(new URL(path, import.meta.url));
const modulePath = process.env.B90_SQLITE_MODULE ?? here('../b90.so');
const vectorsPath = process.env.B90_VECTORS ?? here('../../../tests/vectors/vectors.tsv');

const PHRASES = {
  group_overflow: 'group above 2^32 - 1',
  lone_character: 'lone character at the end',
  final_group_overflow: 'final group above its byte count',
  not_whitespace: 'byte that is neither a digit nor whitespace',
};

function open() {
  const db = new Database(':memory:');
  db.loadExtension(modulePath);
  return db;
}

const bytes = (hex) => Buffer.from(hex === '-' ? '' : hex, 'hex');

test('encodes, decodes and checks', () => {
  const db = open();
  const row = db
    .prepare(
      `SELECT b90_encode(?) AS text, b90_encode(?, 0) AS line, b90_decode(?) AS data,
         b90_decode_strict(?) AS strict, b90_check(?) AS fault`,
    )
    .get(bytes('4869210a6f6b'), bytes('4869210a6f6b'), 'Iu-V#\n VD$', 'Iu-V#VD$\n', '!!!!!"');
  assert.deepEqual(row, {
    text: 'Iu-V#VD$\n',
    line: 'Iu-V#VD$',
    data: bytes('4869210a6f6b'),
    strict: bytes('4869210a6f6b'),
    fault: '1:6: lone character at the end (offset 5)',
  });
  assert.deepEqual(db.prepare('SELECT b90_encode(NULL) AS a, b90_check(NULL) AS b').get(), {
    a: null,
    b: null,
  });
  assert.throws(() => db.prepare("SELECT b90_decode_strict('!!!!!zz')").get(), {
    message: '1:6: final group above its byte count (offset 5)',
  });
  db.close();
});

test("the shared vectors' encode and check records", () => {
  const db = open();
  const encode = db.prepare('SELECT b90_encode(?, ?) AS text');
  const check = db.prepare('SELECT b90_check(?) AS fault');
  const strict = db.prepare('SELECT b90_decode_strict(?) AS data');
  let records = 0;
  for (const line of readFileSync(vectorsPath, 'utf8').split('\n')) {
    const [kind, ...fields] = line.split('\t');
    if (kind === 'encode') {
      const [lineLength, data, text] = fields;
      assert.equal(encode.get(bytes(data), Number(lineLength)).text, bytes(text).toString('latin1'));
      records++;
    } else if (kind === 'check') {
      const [text, fault, offset, row, column, strictData] = fields;
      if (fault === 'canonical') {
        assert.equal(check.get(bytes(text)).fault, null);
        assert.deepEqual(strict.get(bytes(text)).data, bytes(strictData));
      } else {
        const words = `${row}:${column}: ${PHRASES[fault]} (offset ${offset})`;
        assert.equal(check.get(bytes(text)).fault, words);
        assert.throws(() => strict.get(bytes(text)), { message: words });
      }
      records++;
    }
  }
  assert.ok(records > 100, `only ${records} records read`);
  db.close();
});
