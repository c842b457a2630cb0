// What the release check reads of a release: an archive's members
// (node-tar and yauzl), a program's headers (binutils' readelf, or
// objdump for a Windows program), a manual's heading (man-db's man), and
// what dpkg knows of the installed packages. Each reader returns what it
// found; judging it is the check's.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

// The tools' listings in one locale, whatever the caller's.
export const run = (program, args, options = {}) => execFileSync(program, args,
  { maxBuffer: 1 << 28, env: { ...process.env, LC_ALL: 'C.UTF-8' }, ...options });
export const runText = (program, args) => run(program, args, { encoding: 'utf8' });
export const tryText = (program, args) => {
  try {
    return run(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return null;
  }
};
// binutils reads a program from a file: it is written here, and the folder
// goes when the check ends.
const scratch = mkdtempSync(join(tmpdir(), 'check-release-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));

// ---- Archives, as node-tar and yauzl read them (pinned with the SBOM's
// validator in sbom/): each member { path, type, mode, owner (where the
// archive names one), bytes }, in the archive's own order.

// The readers are the sbom/ folder's packages: none of them is on the
// check's own module path.
const pinnedPackages = createRequire(new URL('sbom/package.json', import.meta.url));
const loadPinned = (name) => {
  try {
    return pinnedPackages(name);
  } catch {
    throw new Error(`the check reads archives with ${name}: npm ci --prefix packaging/release/sbom installs it`);
  }
};
const tarTypes = { File: 'file', OldFile: 'file', ContiguousFile: 'file', Directory: 'dir', SymbolicLink: 'link',
  Link: 'hardlink' };

// A tar, gzipped or not (a Debian package's data, from dpkg-deb): "./" and a
// folder's trailing slash are no part of a member's path; a hard link has
// the bytes of the member it links to.
export async function readTar(bytes) {
  const { Parser } = loadPinned('tar');
  const members = [];
  await new Promise((resolve, reject) => {
    const parser = new Parser({ strict: true, onReadEntry: (entry) => {
      const chunks = [];
      entry.on('data', (chunk) => chunks.push(chunk));
      entry.on('end', () => {
        const path = entry.path.replace(/^\.\//, '').replace(/\/$/, '');
        const type = tarTypes[entry.type] ?? entry.type;
        const linked = type === 'hardlink' ? members.find((other) => other.path === entry.linkpath.replace(/^\.\//, '')) : null;
        if (path !== '' && path !== '.') {
          members.push({ path, type: type === 'hardlink' ? 'file' : type, mode: entry.mode,
            owner: `${entry.uid}/${entry.gid}`,
            bytes: linked ? linked.bytes : type === 'link' ? Buffer.from(entry.linkpath) : Buffer.concat(chunks) });
        }
      });
    } });
    parser.on('error', reject);
    parser.on('close', resolve);
    parser.end(bytes);
  });
  return members;
}

// A zip: the mode is the Unix one zip wrote in the entry's external
// attributes; the owner is its Unix UID/GID field (0x7875: version 1, then
// the uid and the gid, each after its length in bytes, least significant
// byte first), which zip writes from each file's own owner.
function zipOwner(entry) {
  const field = entry.extraFields.find((extra) => extra.id === 0x7875)?.data;
  if (!field || field[0] !== 1) {
    return undefined;
  }
  const number = (at) => [...field.subarray(at + 1, at + 1 + field[at])].reduceRight((value, byte) => value * 256 + byte, 0);
  return `${number(1)}/${number(2 + field[1])}`;
}
export async function readZip(bytes) {
  const yauzl = loadPinned('yauzl');
  const zip = await yauzl.fromBufferPromise(bytes, { strictFileNames: true });
  const members = [];
  for await (const entry of zip.eachEntry()) {
    const chunks = [];
    for await (const chunk of await zip.openReadStreamPromise(entry)) {
      chunks.push(chunk);
    }
    const mode = entry.externalFileAttributes >>> 16;
    const folder = entry.fileName.endsWith('/');
    members.push({ path: entry.fileName.replace(/\/$/, ''),
      type: folder ? 'dir' : (mode & 0o170000) === 0o120000 ? 'link' : 'file', mode: mode & 0o7777,
      owner: zipOwner(entry), bytes: Buffer.concat(chunks) });
  }
  return members;
}

// ---- What a program is built for, as binutils reads its headers: an ELF
// program's machine, whether it asks for an interpreter (a dynamic loader)
// and, for ARM, the architecture its build attributes name; or a Windows
// program's format.
export function programHeaders(program) {
  const file = join(scratch, 'program');
  writeFileSync(file, program.bytes);
  const elf = tryText('readelf', ['--file-header', '--program-headers', '--wide', file]);
  if (elf !== null) {
    const machine = /^ *Machine: +(.+)$/m.exec(elf)?.[1];
    const attributes = machine === 'ARM' ? tryText('readelf', ['--arch-specific', file]) ?? '' : '';
    return { machine, interpreted: /^ *INTERP /m.test(elf), armArch: /^ *Tag_CPU_arch: (.+)$/m.exec(attributes)?.[1] };
  }
  // mingw-w64's objdump, or binutils' own where it reads PE (Debian's for
  // amd64 does).
  const pe = tryText('x86_64-w64-mingw32-objdump', ['--file-headers', file]) ?? tryText('objdump', ['--file-headers', file]);
  return { machine: null, format: / file format (\S+)$/m.exec(pe ?? '')?.[1] };
}

// ---- A manual page as its reader meets it: the first line that man-db's
// `man -l` shows (groff -mandoc, 80 columns, its formatting stripped by
// col -b), the page's heading; null where man cannot show it. The file
// keeps its name, so that man unpacks a .gz itself, as it would installed.
export function manualHeading(manual) {
  const file = join(scratch, basename(manual.path));
  writeFileSync(file, manual.bytes);
  const env = { ...process.env, LC_ALL: 'C.UTF-8', MANWIDTH: '80', MANPAGER: 'cat' };
  delete env.MAN_KEEP_FORMATTING;
  try {
    const shown = execFileSync('man', ['-l', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], env });
    return run('col', ['-b'], { encoding: 'utf8', input: shown }).split('\n')[0];
  } catch {
    return null;
  } finally {
    rmSync(file, { force: true });
  }
}

// ---- What dpkg knows.

const packageFiles = new Map();
export function filesOfPackage(name) {
  if (!packageFiles.has(name)) {
    packageFiles.set(name, (tryText('dpkg-query', ['-L', name]) ?? '').split('\n').filter(Boolean));
  }
  return packageFiles.get(name);
}
// A package's version, and the sources its code comes from: the source
// package it is built from, and those its Built-Using names (a cross
// toolchain's C library is built from its cross source package, using
// glibc's).
export function installed(name) {
  const line = tryText('dpkg-query',
    ['-W', '-f=${Version}|${source:Package}|${source:Version}|${Built-Using}|${Architecture}', name]);
  if (!line) {
    return null;
  }
  const [version, source, sourceVersion, builtUsing, architecture] = line.split('|');
  const sources = [`${source} (= ${sourceVersion})`, ...builtUsing.split(',').map((pin) => pin.trim()).filter(Boolean)];
  return { version, source, sourceVersion, sources, architecture };
}

// The copyright files of the installed packages built from each source.
let copyrightsBySource = null;
export function copyrightsOf(source) {
  if (!copyrightsBySource) {
    copyrightsBySource = new Map();
    for (const line of runText('dpkg-query', ['-W', '-f=${Package} ${source:Package}\n']).split('\n')) {
      const [name, from] = line.split(' ');
      const file = `/usr/share/doc/${name}/copyright`;
      if (from && existsSync(file)) {
        copyrightsBySource.set(from, [...(copyrightsBySource.get(from) ?? []), file]);
      }
    }
  }
  return copyrightsBySource.get(source) ?? [];
}
// With /bin a link to /usr/bin, dpkg may know a program by either path.
export function ownerOf(file) {
  const path = realpathSync(file);
  for (const candidate of [path, path.replace(/^\/usr\//, '/')]) {
    const line = tryText('dpkg-query', ['-S', candidate]);
    if (line) {
      return line.split(':')[0].split(', ')[0];
    }
  }
  return null;
}
