// Each marked line is a misuse the typings must refuse.
import * as b90 from "b90";

b90.encode("text"); // error
b90.encode(new Uint8Array(1), { lineLength: "76" }); // error
b90.decode(42); // error
const kind: "overflow" | undefined = b90.check("")?.kind; // error
const text: Uint8Array = b90.encode(new Uint8Array(1)); // error
new b90.Checker().update(new Uint8Array(1)).kind; // error
console.log(kind, text);
