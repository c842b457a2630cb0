// What Debian's tools read for the release check: an archive's members
// (tar, zipinfo and unzip), a program's headers (binutils' readelf, or
// objdump for a Windows program), and what dpkg knows of the installed
// packages. Each reader returns what it found; judging it is the check's.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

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

// ---- Archives, as tar and unzip read them: each member { path, type, mode,
// owner (where the archive names one), bytes }, in the archive's own order.

// A listed mode (-rwxr-xr-x, with s and t where set) as its bits; none
// where the listing gives another system's attributes.
function modeOf(permissions) {
  if (!/^.[-r][-w][-xsS][-r][-w][-xsS][-r][-w][-xtT]/.test(permissions)) {
    return 0;
  }
  let mode = 0;
  [...permissions.slice(1, 10)].forEach((letter, index) => {
    mode |= '-ST'.includes(letter) ? 0 : 0o400 >> index;
  });
  for (const [at, bit] of [[3, 0o4000], [6, 0o2000], [9, 0o1000]]) {
    mode |= /[sStT]/.test(permissions[at]) ? bit : 0;
  }
  return mode;
}

// GNU tar's verbose listing: the mode, the numeric owner, the size (a
// device's numbers), the full time (to the second, or finer in a pax
// archive) and the path, a link's with its target; a path's unusual bytes
// written as C escapes.
const tarLine = /^(\S+) (\d+)\/(\d+) +(\d+|\d+, *\d+) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d(?:\.\d+)? (.*)$/;
const escaped = { a: 7, b: 8, f: 12, n: 10, r: 13, t: 9, v: 11, '\\': 92 };
const unquote = (text) => Buffer.from(text.replace(/\\([0-7]{3}|[abfnrtv\\])/g,
  (_, code) => String.fromCharCode(code.length === 3 ? parseInt(code, 8) : escaped[code])), 'latin1').toString('utf8');
const tarPath = (text) => unquote(text).replace(/^\.\//, '').replace(/\/$/, '');

// The bytes are what `tar --extract --to-stdout` writes: every file's, one
// after the other in the listing's order, each as long as the listing says.
export function readTar(file, input) {
  const from = ['--file', file];
  const options = { input, stdio: 'pipe' };
  const listing = run('tar', ['--list', '--verbose', '--numeric-owner', '--full-time', '--quoting-style=escape',
    ...from], { ...options, encoding: 'latin1' });
  const contents = run('tar', ['--extract', '--to-stdout', ...from], options);
  const members = [];
  let at = 0;
  for (const line of listing.split('\n').filter(Boolean)) {
    const [, permissions, uid, gid, size, named] = tarLine.exec(line) ?? [];
    if (!permissions) {
      throw new Error(`tar lists a member as "${line}"`);
    }
    const kind = permissions[0];
    const [path, target] = (kind === 'l' ? named.split(' -> ') : kind === 'h' ? named.split(' link to ') : [named])
      .map(tarPath);
    let bytes = Buffer.alloc(0);
    if (kind === '-') {
      bytes = contents.subarray(at, at + Number(size));
      at += Number(size);
    } else if (kind === 'l') {
      bytes = Buffer.from(target);
    } else if (kind === 'h') {
      bytes = members.find((entry) => entry.path === target)?.bytes ?? bytes;
    }
    if (path !== '' && path !== '.') {
      members.push({ path, type: kind === 'd' ? 'dir' : kind === 'l' ? 'link' : 'file', mode: modeOf(permissions),
        owner: `${uid}/${gid}`, bytes });
    }
  }
  if (at !== contents.length) {
    throw new Error(`tar extracts ${contents.length} bytes, its listing gives ${at}`);
  }
  return members;
}

// zipinfo's short listing, each time as one word (-T): the mode, the zip
// version and system, the size, text or binary, the method, the time and
// the name, a folder's ending in a slash. The bytes are what `unzip -p`
// writes: every file's, one after the other in the listing's order.
const zipLine = /^(\S+) +\S+ +\S+ +(\d+) +\S+ +\S+ +\d{8}\.\d{6} (.*)$/;
// The owner zip wrote into each entry, in zipinfo's verbose listing: the
// Unix UID/GID field (0x7875), version 1, then the uid and the gid, each
// after its length in bytes, least significant byte first.
function zipOwners(file) {
  const listing = run('zipinfo', ['-v', file], { encoding: 'utf8', stdio: 'pipe' });
  return listing.split(/^Central directory entry #\d+:$/m).slice(1).map((entry) => {
    const field = /ID 0x7875 [^\n]*data bytes:\n((?:\s+[0-9a-f]{2})+)/.exec(entry)?.[1];
    const bytes = (field ?? '').trim().split(/\s+/).filter(Boolean).map((hex) => parseInt(hex, 16));
    if (bytes[0] !== 1) {
      return undefined;
    }
    const number = (at) => bytes.slice(at + 1, at + 1 + bytes[at]).reduceRight((value, byte) => value * 256 + byte, 0);
    return `${number(1)}/${number(2 + bytes[1])}`;
  });
}
export function readZip(file) {
  const listing = run('zipinfo', ['-s', '-T', file], { encoding: 'utf8', stdio: 'pipe' });
  const contents = run('unzip', ['-p', file], { stdio: 'pipe' });
  const count = Number(/, number of entries: (\d+)$/m.exec(listing)?.[1]);
  const owners = zipOwners(file);
  const members = [];
  let at = 0;
  for (const [, permissions, size, path] of listing.split('\n').map((line) => zipLine.exec(line)).filter(Boolean)) {
    const bytes = contents.subarray(at, at + Number(size));
    at += Number(size);
    members.push({ path: path.replace(/\/$/, ''), type: path.endsWith('/') ? 'dir' : permissions[0] === 'l' ? 'link' : 'file',
      mode: modeOf(permissions), owner: owners[members.length], bytes });
  }
  if (members.length !== count || at !== contents.length) {
    throw new Error(`zipinfo lists ${members.length} of its ${count} entries, ${at} bytes; unzip gives ${contents.length}`);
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
