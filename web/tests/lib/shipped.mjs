// The files of a browser build that a player's browser gets: the page's own kinds of files at
// the top of the build folder, where the build tool also keeps its own files and libraries.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

const SHIPPED = /\.(html|js|mjs|wasm|data|css|ico|png|svg|webmanifest|woff2?)$/i;

export function shippedFiles(dir) {
  return readdirSync(dir)
    .filter((name) => SHIPPED.test(name) && statSync(join(dir, name)).isFile())
    .map((name) => join(dir, name));
}
